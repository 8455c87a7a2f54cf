// PCBoard's binary files as the PCBoard tests build them: little-endian
// fields put into fixed-length records, PCBOARD.SYS of a remote caller,
// PCBOARD.DAT, the user file and USERS.SYS.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Overwrites the record's bytes from `offset` with `text`.
void PutText(std::string& record, size_t offset, const std::string& text);

// Puts a 16-bit little-endian integer at `offset`.
void PutInt16(std::string& record, size_t offset, int value);

// Puts a 32-bit little-endian integer at `offset`.
void PutInt32(std::string& record, size_t offset, int64_t value);

// The signed 16-bit little-endian integer at `offset`.
int Int16At(const std::string& record, size_t offset);

// Fills bytes the door does not interpret with a pattern that no field rule produces.
void FillPattern(std::string& record, size_t from, size_t to);

// A PCBOARD.SYS of a remote caller, JOHN DOE, user record 2, at 14400 on node 3,
// COM2, logged on at minute 600 with 45 minutes left.
std::string PcboardSysRecord();

// PCBOARD.DAT of `lineCount` lines, the user file on line 29, the callers log on 30.
std::string PcboardDat(size_t lineCount = 90);

// The caller's own fields of a USERS.SYS record; every other field is the
// same in each test.
struct UsersSysCaller {
  std::string name;       // NUL-padded
  std::string city;       // empty: left NUL
  std::string password;   // empty: left NUL
  std::string dataPhone;  // empty: left NUL
  std::string homePhone;  // empty: left NUL
  char protocol;
  int securityLevel;
  int timesOn;
  int screenLength;
};

// A USERS.SYS record for `who` with the pass-through fields set: minutes today
// 20 in the low half and 5 in the high, offset 250 -1 in its low half, 3 messages left.
std::string UsersSysRecordFor(const UsersSysCaller& who);
