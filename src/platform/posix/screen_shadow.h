// The SCREEN_SHADOW is the terminal's screen twice over: the cells, cursor and title the editor
// wants, and what the terminal was last sent, so that an update sends only what changed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tazel {

// How the terminal is driven.
struct TERMINAL_STYLE {
  // The terminal shows UTF-8: a cell shows the glyph of its byte in code page 437, and a valid
  // UTF-8 character written in consecutive cells shows as that character instead. Else
  // printable ASCII goes as itself, line-drawing glyphs in the DEC line-drawing set, and every
  // other byte as '?'.
  bool utf8 = true;
  // The Linux console: no window title, cursor shapes by its own sequence.
  bool linux_console = false;
};

class SCREEN_SHADOW {
 public:
  SCREEN_SHADOW(int rows, int cols, TERMINAL_STYLE style);

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  // Keeps the wanted cells that still fit, blanks the new ones; the terminal is redrawn whole.
  void resize(int rows, int cols);
  // One cell per byte; cells outside the screen are dropped. text_before is the text's own bytes
  // before the run (a row's bytes left of the view; the last three are enough). A character
  // whose bytes the run cuts off at either end shows blanks in the cells it has, unless the
  // cells beside the run complete it; a byte that continues no character shows its glyph.
  void put(int row, int col, uint8_t attribute, std::string_view bytes,
           std::string_view text_before = {});
  // The same, each cell showing its byte's code page 437 glyph, never part of a character.
  void put_glyphs(int row, int col, uint8_t attribute, std::string_view bytes);
  void fill(uint8_t attribute);
  void set_cursor(int row, int col);
  // 0 hides the cursor; below 50 it is an underline, from 50 a block.
  void set_cursor_size(int percent);
  int cursor_row() const { return cursor_row_; }
  int cursor_col() const { return cursor_col_; }
  int cursor_size() const { return cursor_size_; }
  void set_title(std::string_view title);
  // The terminal's screen is unknown (after a child process ran, or a resize): send it all.
  void forget_terminal();

  // Appends what brings the terminal up to date and takes it as sent.
  void render(std::string& out);

 private:
  struct CELL {
    uint8_t byte = ' ';
    uint8_t attribute = 0x07;
    // Written by put_glyphs.
    bool glyph = false;
    // A write began here, or one ended just before: a character may be cut off here.
    bool run_start = false;
    // At a run start: how many bytes from here end a character that began before the run. Where
    // a write began, its text before it says; where one ended, what it overwrote is unknown.
    uint8_t cut_off = 0;
    // A write began here; a write ending just before leaves what it says about its text.
    bool write_start = false;
  };
  // What the terminal shows in a cell: a character in a colour.
  struct LOOK {
    char32_t character = U' ';
    uint8_t attribute = 0x07;
    // A character of several bytes shows in the first of their cells, which holds how many
    // they are; the others hold 0 and show blank, or the right half of a wide character.
    uint8_t cells = 1;
    // How the cell looks; which character its bytes belong to does not change that.
    bool operator==(const LOOK& other) const {
      return character == other.character && attribute == other.attribute;
    }
  };
  // The character of the cell that a wide character's right half covers.
  static constexpr char32_t RIGHT_HALF = 0;
  // Whether written bytes are text, which may hold characters of several bytes, or each its
  // own glyph.
  enum class SHOWN_AS : bool { TEXT, GLYPHS };
  // Whether a character's bytes may go on into another run than the one it starts in.
  enum class OTHER_RUNS : bool { CROSSED, STOP };

  void write(int row, int col, uint8_t attribute, std::string_view bytes,
             std::string_view text_before, SHOWN_AS shown);
  // Works out how the cells of a row look from their bytes.
  void look_at_row(int row);
  // The cells from col that the text starting there takes, with their looks set; 0 when it
  // starts no character (nor a cut-off one).
  int look_at_character(int row, int col);
  // The first cell after col, up to a character's length away, where a character cannot go on:
  // the end of the row, a glyph cell, a write whose text begins there, or (when other runs stop
  // it) the start of any other run.
  int text_limit(size_t base, int col, OTHER_RUNS other_runs) const;
  void show_sequence(size_t at, int length, char32_t character);
  LOOK glyph_look(const CELL& cell) const;
  void render_cells(std::string& out);
  // Draws the character in the cell, with the other cells of its bytes; the cell after them.
  int render_character(std::string& out, int row, int col, int end, bool& line_drawing);
  void render_title(std::string& out);
  void render_cursor(std::string& out);
  // The character as the terminal can show it; line_drawing tracks the DEC set's use.
  void append_character(std::string& out, char32_t character, bool& line_drawing) const;
  void append_attribute(std::string& out, uint8_t attribute);
  void append_cursor_shape(std::string& out, bool block) const;

  int rows_;
  int cols_;
  TERMINAL_STYLE style_;
  std::vector<CELL> wanted_;
  std::vector<LOOK> looks_;
  // Rows whose looks no longer match their cells.
  std::vector<bool> changed_rows_;
  // The bytes of the row being looked at.
  std::string row_bytes_;
  // What the terminal shows; empty entries are unknown.
  std::vector<std::optional<LOOK>> shown_;
  int cursor_row_ = 0;
  int cursor_col_ = 0;
  int cursor_size_ = 25;
  // Empty until the editor sets one: the user's own title stays until then.
  std::optional<std::string> title_;
  // What the terminal was last told; empty when unknown.
  std::optional<uint8_t> shown_attribute_;
  std::optional<int> shown_cursor_row_, shown_cursor_col_;
  std::optional<bool> shown_visible_, shown_block_;
  std::optional<std::string> shown_title_;
};

}  // namespace tazel
