// One reset of every shared record and of the platform's test forms, for
// test fixtures and fuzz targets alike (nothing here needs the test
// framework).
#pragma once

// Resets all shared records, the local screen, the keyboard and the memory
// line, disarms the file-call failures, arms the drop files' traps as
// StartDoor does, and starts the test clock at 12-21-2026 10:00:00. Call in
// SetUp.
void ResetDoorState();
