#pragma once

struct AppSeam;
struct ManagerHooks;
struct RecordHooks;

// The game's rooms stand one on another, and a room never calls up: what it asks of the rooms above it, it asks
// through the application's seam and the hooks, which those rooms fill. wireGame fills them all, lowest room first,
// and is the first thing that every program of the game and the tests' main do. Nothing fills them behind its back.

// Fills the seam and both hook tables. Throws std::logic_error, naming each table and entry, when one is left empty.
void wireGame();

// Throws std::logic_error when an entry of a table is empty: "the start-up left entries empty: ManagerHooks (cloud,
// ticketCap)". A table that a step of the wiring never filled is named with all of its entries.
void checkWiring(const AppSeam& seam, const ManagerHooks& managerHooks, const RecordHooks& recordHooks);
