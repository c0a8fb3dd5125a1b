#pragma once

struct RecordHooks;

// Hands the tables what they ask of the record. The start-up's wiring calls it.
void fillRecordHooks(RecordHooks& hooks);
