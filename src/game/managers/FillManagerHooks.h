#pragma once

struct ManagerHooks;

// Hands the record, the cloud manager and the PvP manager what they ask of the per-user managers. The start-up's
// wiring calls it.
void fillManagerHooks(ManagerHooks& hooks);
