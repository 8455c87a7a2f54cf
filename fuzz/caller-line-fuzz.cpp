// The caller's line in UTF-8 on any bytes: what the door reads is the same
// whether the bytes come in one read or split at any two places, every
// byte below 128 comes through in its place, and the PC's text sent and read
// back on such a line is the text itself.
#include <string>
#include <string_view>
#include <vector>

#include <vantor/platform.h>
#include <vantor/testing.h>

#include "fuzz/fuzz-support.h"

using namespace vantor;

namespace {

// What the door reads when the pieces arrive one after the other.
std::string Received(const std::vector<std::string_view>& pieces) {
  ResetForFuzzing();
  SerialSetCharset(Charset::Utf8);
  std::string received;
  for (std::string_view piece : pieces) {
    SerialScriptInput(piece);
    while (SerialBytesWaiting() > 0) received += char(SerialReadByte());
  }
  return received;
}

// The bytes below 128, in order.
std::string Ascii(std::string_view bytes) {
  std::string ascii;
  for (char c : bytes) {
    if (static_cast<unsigned char>(c) < 128) ascii += c;
  }
  return ascii;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  auto [bytes, pieces] = SplitInThree(data, size);
  std::string whole = Received({bytes});
  std::string split = Received(pieces);
  FuzzCheck(whole == split, "whole and split input give the same bytes");
  FuzzCheck(Ascii(whole) == Ascii(bytes), "every byte below 128 comes through in its place");

  ResetForFuzzing();
  SerialSetCharset(Charset::Utf8);
  SerialSend(bytes);  // the same bytes as the PC's text
  std::string sent = SerialTakeOutput();
  FuzzCheck(Received({sent}) == std::string(bytes), "the PC's text reads back as itself");
  return 0;
}
