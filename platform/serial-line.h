// Between the two halves of the caller's line, and nothing else: serial.cpp
// (the kit's operations and the Linux descriptor line) and serial-memory.cpp
// (the memory line that tests script), with caller-charset.cpp (the caller's
// character set on both). The door sees none of them; it calls the
// operations in platform.h.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include <vantor/platform.h>

namespace vantor {

enum class LineKind { None, Memory, Descriptor };

// Where the reading of a UTF-8 caller's bytes is between two reads: the
// bits of a character so far, the continuation bytes still to come, and the
// character's whole length in bytes.
struct Utf8Decoder {
  uint32_t codePoint = 0;
  int needed = 0;
  int length = 0;
};

// The one line the door has open, whichever kind it is.
struct SerialLine {
  LineKind kind = LineKind::None;
  int port = 0;
  int inFd = -1;
  int outFd = -1;
  bool ownsFd = false;       // a device we opened, closed by SerialClose
  bool modem = false;        // TIOCMGET works: DCD and DTR are real
  bool tty = false;          // a terminal (tcgetattr works)
  bool carrierLost = false;
  bool stalled = false;      // the last send was cut short: the line took nothing
  bool telnet = false;       // a telnet call's raw socket
  TelnetDecoder telnetDecoder;
  bool rlogin = false;       // an RLogin connection after its start-up
  RloginState rloginState;
  bool utf8 = false;         // the caller's terminal takes UTF-8 (caller-charset.cpp)
  Utf8Decoder utf8Decoder;
  // The last wait found the descriptor empty, or read all it had and some
  // of it is still in the buffer: no read until the next wait.
  bool settled = false;
  std::deque<uint8_t> received;
  std::string outgoing;      // sent, not yet written
};
extern SerialLine serialLine;

// serial.cpp: received bytes into the receive buffer, with a telnet line's
// protocol taken out; and whether port `port` was named a telnet socket.
void LineReceive(std::string_view bytes);
bool LineIsTelnet(int port);

// caller-charset.cpp: the character set the next line opens with (the one
// set for the run, else VANTOR_CALLER_CHARSET's, else cp437) and forgetting
// the one set for the run; PC text as UTF-8, and received UTF-8 as PC bytes
// (a character cut off at the end waits in the decoder).
Charset CallerCharsetForRun();
void ForgetCallerCharsetForRun();
std::string CallerLineEncode(std::string_view pcText);
std::string CallerLineDecode(Utf8Decoder& decoder, std::string_view bytes);

// serial-memory.cpp: the memory line's side of the kit's operations.

// True once SerialUseMemoryLine has made every port the memory line.
bool MemoryLineActive();
// Opens port `port` on the memory line (0 leaves it shut); its buffer and
// a dropped carrier stay as they were.
void MemoryLineOpen(int port);
void MemoryLineClose();
void MemoryLineSend(std::string_view bytes);
// Moves the scripted input whose time has come into the receive buffer.
void MemoryLineDeliver();
void MemoryLineSetDtr(bool on);
// Forgets the memory line: its script, output and log.
void ResetMemoryLine();

}  // namespace vantor
