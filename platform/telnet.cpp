// Telnet on the caller's line: a BBS may hand the door the raw socket of a
// telnet call (DOOR32.SYS comm type 2), whose bytes still carry the telnet
// protocol. The BBS has already agreed the options with the caller's
// client; the door takes no part in that and only keeps the protocol out of
// the game.
//
// Received bytes pass a table-driven decoder that keeps its state between
// reads (a command may be split across them): IAC + WILL, WONT, DO or DONT +
// option, IAC SB ... IAC SE and IAC + any other command are dropped, and
// IAC IAC is one data byte 255. A subnegotiation is bounded in length, as an
// escape sequence is in time: an IAC SB whose IAC SE does not come within
// kLongestSubnegotiation bytes ends there, so that a client that never
// sends it does not swallow every later key. Bytes sent have each 255
// doubled. Which line speaks telnet is serial.cpp's decision.
#include <string>
#include <string_view>

#include <vantor/platform.h>

namespace vantor {

namespace {

constexpr uint8_t kIac = 255;   // interpret as command
constexpr uint8_t kSb = 250;    // subnegotiation begins
constexpr uint8_t kSe = 240;    // subnegotiation ends
constexpr uint8_t kWill = 251;  // WILL, WONT, DO, DONT: 251-254, one option byte follows
constexpr uint8_t kDont = 254;

// One transition: in `state`, bytes first..last are kept as data (`keep`)
// or dropped, and lead to `next`. The first matching row wins.
struct TelnetTransition {
  TelnetState state;
  uint8_t first;
  uint8_t last;
  bool keep;
  TelnetState next;
};

constexpr TelnetTransition kTelnetTable[] = {
    {TelnetState::Data, kIac, kIac, false, TelnetState::Command},
    {TelnetState::Data, 0, 255, true, TelnetState::Data},
    {TelnetState::Command, kIac, kIac, true, TelnetState::Data},  // IAC IAC: the byte 255
    {TelnetState::Command, kWill, kDont, false, TelnetState::Option},
    {TelnetState::Command, kSb, kSb, false, TelnetState::Subnegotiation},
    {TelnetState::Command, 0, 255, false, TelnetState::Data},  // NOP, GA, AYT, ...
    {TelnetState::Option, 0, 255, false, TelnetState::Data},
    {TelnetState::Subnegotiation, kIac, kIac, false, TelnetState::SubnegotiationCommand},
    {TelnetState::Subnegotiation, 0, 255, false, TelnetState::Subnegotiation},
    {TelnetState::SubnegotiationCommand, kSe, kSe, false, TelnetState::Data},
    // IAC IAC inside is a data byte of the subnegotiation, dropped with it.
    {TelnetState::SubnegotiationCommand, 0, 255, false, TelnetState::Subnegotiation},
};

}  // namespace

// The data bytes of `bytes`, the decoder's state carried on in `decoder`.
std::string TelnetDecode(TelnetDecoder& decoder, std::string_view bytes) {
  std::string data;
  data.reserve(bytes.size());
  for (char c : bytes) {
    uint8_t byte = uint8_t(c);
    for (const TelnetTransition& row : kTelnetTable) {
      if (row.state != decoder.state || byte < row.first || byte > row.last) continue;
      if (row.keep) data += c;
      bool inside = row.next == TelnetState::Subnegotiation ||
                    row.next == TelnetState::SubnegotiationCommand;
      if (decoder.state == TelnetState::Command) {
        decoder.subnegotiationBytes = 0;  // IAC SB: one begins
      } else if (inside && ++decoder.subnegotiationBytes >= kLongestSubnegotiation &&
                 row.next == TelnetState::Subnegotiation) {
        decoder.state = TelnetState::Data;  // no IAC SE came: the keys behind are the caller's
        break;
      }
      decoder.state = row.next;
      break;  // every state ends in a catch-all row
    }
  }
  return data;
}

// `bytes` with each 255 doubled, as telnet sends a data byte 255.
std::string TelnetEncode(std::string_view bytes) {
  std::string encoded;
  encoded.reserve(bytes.size());
  for (char c : bytes) {
    encoded += c;
    if (uint8_t(c) == kIac) encoded += c;
  }
  return encoded;
}

}  // namespace vantor
