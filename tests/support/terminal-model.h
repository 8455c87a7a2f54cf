// A terminal that is not ours: libvterm, fed the bytes a program wrote to a
// pty, read back as the cells a person would see on a terminal of that size.
// Tests judge the sysop's and the caller's screens through it.
#pragma once

#include <cstdint>
#include <string>

struct VTerm;
struct VTermScreen;

class TerminalModel {
 public:
  // A UTF-8 terminal (or, `utf8` false, one that takes one byte per cell).
  TerminalModel(int rows, int cols, bool utf8 = true);
  ~TerminalModel();
  TerminalModel(const TerminalModel&) = delete;
  TerminalModel& operator=(const TerminalModel&) = delete;

  // Bytes as the terminal receives them.
  void Feed(const std::string& bytes);
  // The part of `all` (a pty end's growing output) not fed yet.
  void FeedNew(const std::string& all);
  // The terminal's window made rows x cols (what it shows is kept, cut).
  void Resize(int rows, int cols);
  int rows() const { return rows_; }
  int cols() const { return cols_; }

  // The character of a cell (1-based), 0 for a cell never written.
  uint32_t Char(int row, int col) const;
  // The cell's colours as a PC attribute: foreground 0-15, background x 16,
  // 0x80 for blink; -1 when the cell has the terminal's default colours.
  int Attribute(int row, int col) const;
  // The same with the terminal's default colours as the PC's: a default
  // foreground is 7, a default background 0.
  int PcAttribute(int row, int col) const;
  // The row as UTF-8 text without its trailing blanks.
  std::string Row(int row) const;
  // The cells firstCol..lastCol of a row as UTF-8 text, blanks kept.
  std::string Text(int row, int firstCol, int lastCol) const;
  // Every row, one per line (for failure messages).
  std::string All() const;
  // True when `text` is on some row.
  bool Shows(const std::string& text) const;
  // True when no cell holds anything but a blank.
  bool Blank() const;
  // Lines the terminal scrolled off its top since it was made (a resize
  // does not count).
  int ScrolledLines() const { return scrolled_; }
  // The cursor, 1-based.
  int CursorRow() const;
  int CursorCol() const;

 private:
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int rows_;
  int cols_;
  int scrolled_ = 0;
  size_t fed_ = 0;
  friend struct TerminalModelCallbacks;
};

// One code point as UTF-8.
std::string Utf8(uint32_t codePoint);
