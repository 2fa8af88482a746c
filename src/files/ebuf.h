// An EBUF is a BUFFER bound to a file on disk: the full-screen text area in which a file is
// edited, one row shorter than the console to leave the status line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "buffer/buffer.h"
#include "files/file_context.h"
#include "files/loader.h"

namespace tazel {

// What was on disk under a name when a buffer was loaded or last saved: nothing, for a file not
// made yet.
struct DISK_FILE {
  std::string name;
  std::optional<FILE_IDENTITY> identity;
  // Where the file's times are too coarse to show a change made within the same second: a
  // hash of its size and of its first and last bytes (all of a small file).
  std::optional<uint64_t> sample;
};

class EBUF : public BUFFER {
 public:
  // The name is already normalised by full_path, or empty for an unnamed buffer.
  EBUF(FILE_CONTEXT& context, std::string name);

  FILE_CONTEXT& file_context;
  // The name of something on disk that the rows do not hold in full (it could not be opened,
  // memory ran out, or a read failed), else empty: saving the rows over it would lose data, so
  // they are never saved under that name, whatever names the buffer had in between.
  std::string unread_file;
  // The file as the buffer last saw it: a save finds out from it whether another program has
  // changed the file since, or whether a new name belongs to another file.
  DISK_FILE on_disk;

  // Loads the file; false also when it could not be read to its end.
  bool load() override;
  // Takes a text read from a stream as this unnamed buffer's rows; false when it was not read
  // in full, as load.
  bool take_text(STREAM_TEXT text);
  void put_text(int screen_row, int screen_col, uint32_t color, std::string_view text,
                std::string_view text_before) override;
  void message(std::string_view text, MESSAGE_KIND kind) override;
  char ask(std::string_view prompt) override;
  void set_cursor_size(int percent) override;
  // Also shows the cursor's line and column on the status line.
  void place_cursor(int screen_row, int screen_col, int row, int col) override;
  // Takes the colours from the console; the current file also lays the status line out anew
  // and draws itself.
  void resize(int32_t height, int32_t width) override;

  // Whether this is the current file of the list that holds it: only the current file owns the
  // screen. A command sent to every file (Insert) still makes the others follow their cursor,
  // and what they drew would stand over the current file's text.
  bool is_current() const { return current; }

 private:
  friend struct FILE_LIST;

  // Says on the status line why a text was not read in full.
  void tell_of_partial_read(LOAD_RESULT result);

  // Set by the FILE_LIST that holds the buffer.
  bool current = false;
};

// Whether a file's title names it by its file part or by its whole path.
enum class TITLE_NAME { FILE_PART, WHOLE_PATH };

// How the buffer is shown to the user: the file part or the whole path, "new file" when
// unnamed, "*" when changed and " (new)" when not on disk yet.
std::string file_title(const EBUF& buffer, TITLE_NAME name);

// " line: " and the 1-based row in at least 4 columns, " col: " and the 1-based column.
std::string location_text(int row, int col);

}  // namespace tazel
