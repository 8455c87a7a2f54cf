// The builders of PCBoard's binary files for the PCBoard tests.
#include "support/pcboard-files.h"

// Overwrites in place and adds no terminator: a shorter text leaves the record's filler behind it,
// and one running past the end would lengthen the record.
void PutText(std::string& record, size_t offset, const std::string& text) {
  record.replace(offset, text.size(), text);
}

// Low byte first, negatives in two's complement: -2 is stored as FE FF.
void PutInt16(std::string& record, size_t offset, int value) {
  record[offset] = char(value & 0xff);
  record[offset + 1] = char((value >> 8) & 0xff);
}

void PutInt32(std::string& record, size_t offset, int64_t value) {
  for (size_t i = 0; i < 4; ++i) record[offset + i] = char((value >> (8 * i)) & 0xff);
}

// The uint8_t casts keep a byte above 127 from spreading its sign into the other half; the int16_t
// cast then restores the sign, so FE FF reads as -2.
int Int16At(const std::string& record, size_t offset) {
  return int16_t(uint16_t(uint8_t(record[offset]) | uint8_t(record[offset + 1]) << 8));
}

// Fills from `from` up to but not including `to`. Each value follows from its offset (66 gives
// 0x82), so a shifted or overwritten byte shows up.
void FillPattern(std::string& record, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i) record[i] = char(0x80 + i % 64);
}

std::string PcboardSysRecord() {
  std::string r(128, ' ');
  PutText(r, 0, "-1");   // display
  PutText(r, 2, " 0");   // printer
  PutText(r, 4, " 0");   // page bell
  PutText(r, 6, "-1");   // caller alarm
  r[8] = ' ';            // sysop flag
  PutText(r, 9, "-1");   // error-correcting
  r[11] = 'Y';           // graphics
  r[12] = 'U';           // node chat
  PutText(r, 13, "38400");
  PutText(r, 18, "14400");
  PutInt16(r, 23, 2);
  PutText(r, 25, "JOHN");
  PutText(r, 40, "SECRET");
  PutInt16(r, 52, 600);
  PutInt16(r, 54, 12);
  PutText(r, 56, "10:00");
  PutInt16(r, 61, 60);
  PutInt16(r, 63, 512);
  r[65] = char(3);
  FillPattern(r, 66, 84);
  PutText(r, 84, "JOHN DOE");
  PutInt16(r, 109, 45);
  r[111] = char(3);
  FillPattern(r, 112, 125);
  r[125] = '2';
  FillPattern(r, 126, 128);
  return r;
}

std::string PcboardDat(size_t lineCount) {
  std::string dat;
  for (size_t line = 1; line <= lineCount; ++line) {
    if (line == 29) dat += "PCB\\USERS\r\n";
    else if (line == 30) dat += "PCB\\CALLER\r\n";
    else dat += "line " + std::to_string(line) + "\r\n";
  }
  return dat;
}

std::string UsersSysRecordFor(const UsersSysCaller& who) {
  // Filled with NULs, not blanks as in PcboardSysRecord, so short texts end in NULs here.
  std::string r(258, '\0');
  FillPattern(r, 0, 39);
  r[39] = char(0);
  // The city starts at 66, so a name over 26 bytes would have its tail overwritten by the next
  // call.
  PutText(r, 40, who.name);
  PutText(r, 66, who.city);
  PutText(r, 91, who.password);
  PutText(r, 104, who.dataPhone);
  PutText(r, 118, who.homePhone);
  FillPattern(r, 132, 140);
  r[140] = char(1);
  r[141] = who.protocol;
  FillPattern(r, 142, 145);
  PutInt16(r, 145, who.securityLevel);
  PutInt16(r, 147, who.timesOn);
  r[149] = char(who.screenLength);
  PutInt16(r, 150, 4);
  PutInt16(r, 152, 6);
  PutInt32(r, 154, 123456789);
  PutText(r, 158, "A comment");
  FillPattern(r, 189, 220);
  PutInt32(r, 220, 0x00050014);  // minutes today 20 in the low half, 5 in the high
  FillPattern(r, 224, 226);
  PutInt16(r, 226, -2);
  PutInt32(r, 228, -100000);
  PutInt32(r, 232, 7);
  // Above 127 on purpose of range: read as a signed byte it would come out as -56.
  r[236] = char(200);
  FillPattern(r, 237, 250);
  PutInt32(r, 250, 0x0001FFFF);  // low half -1: written back sign-extended
  PutInt32(r, 254, 0x00020003);  // messages left 3
  return r;
}
