// screenshot runs a program in a pseudo-terminal, plays the steps given to it, and draws the
// terminal's screen into a PNG file: the picture of the editor in docs/ is made this way.
//
// usage: screenshot --out FILE [--size COLSxROWS] [--font FILE] [--pixels HEIGHT] [STEP...]
//                   -- COMMAND [ARGUMENT...]
// STEP:  --wait TEXT   wait (10 s at most) until the screen shows the text
//        --key NAME    press a key ("F1", "Alt+X", "Shift+Down"; see terminal_keys.h)
//        --type TEXT   type the text
// The picture is taken once the program has drawn everything it had to draw.
#include <cstdio>
#include <string>
#include <vector>

#include "pty_terminal.h"
#include "screen_picture.h"

namespace tazel {
namespace {

struct STEP {
  std::string kind;
  std::string argument;
};

struct REQUEST {
  std::string out;
  std::string font = SCREENSHOT_FONT;
  int pixels = 18;
  PTY_OPTIONS terminal;
  std::vector<STEP> steps;
};

int usage(const std::string& complaint) {
  std::fprintf(stderr,
               "screenshot: %s\n"
               "usage: screenshot --out FILE [--size COLSxROWS] [--font FILE] [--pixels HEIGHT]\n"
               "                  [--wait TEXT | --key NAME | --type TEXT]... -- COMMAND...\n",
               complaint.c_str());
  return 2;
}

// Empty, with the complaint, when the arguments are not as the usage says.
std::optional<REQUEST> read_request(const std::vector<std::string>& arguments,
                                    std::string& complaint) {
  REQUEST request;
  std::size_t i = 0;
  for (; i < arguments.size() && arguments[i] != "--"; i += 2) {
    const std::string& option = arguments[i];
    if (i + 1 == arguments.size()) {
      complaint = option + " needs a value";
      return std::nullopt;
    }
    const std::string& value = arguments[i + 1];
    if (option == "--out") {
      request.out = value;
    } else if (option == "--font") {
      request.font = value;
    } else if (option == "--pixels") {
      request.pixels = std::stoi(value);
    } else if (option == "--size") {
      if (std::sscanf(value.c_str(), "%dx%d", &request.terminal.cols, &request.terminal.rows) !=
          2) {
        complaint = "--size wants COLSxROWS";
        return std::nullopt;
      }
    } else if (option == "--wait" || option == "--key" || option == "--type") {
      request.steps.push_back({option, value});
    } else {
      complaint = "unknown option " + option;
      return std::nullopt;
    }
  }
  if (request.out.empty() || i + 1 >= arguments.size()) {
    complaint = "--out and a command are needed";
    return std::nullopt;
  }
  request.terminal.command.assign(arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                  arguments.end());
  return request;
}

// Pumps the program's output until it has been quiet for a while, so that the last step's
// drawing is complete.
void let_settle(PTY_TERMINAL& terminal) {
  for (int quiet = 0; quiet < 5;) {
    const std::size_t before = terminal.output_bytes();
    terminal.pump(50ms);
    quiet = terminal.output_bytes() == before ? quiet + 1 : 0;
  }
}

int take(const REQUEST& request) {
  const std::unique_ptr<CELL_FONT> font = CELL_FONT::open(request.font, request.pixels);
  if (!font) return usage("cannot read the font " + request.font);
  PTY_TERMINAL terminal(request.terminal);
  if (!terminal.started()) return usage("cannot start " + request.terminal.command[0]);
  for (const STEP& step : request.steps) {
    if (step.kind == "--wait" && !terminal.wait_for_text(step.argument)) {
      std::fprintf(stderr, "screenshot: the screen never showed \"%s\":\n%s", step.argument.c_str(),
                   terminal.screen_text().c_str());
      return 1;
    }
    if (step.kind == "--key" && !terminal.send_key(step.argument)) {
      return usage("no such key: " + step.argument);
    }
    if (step.kind == "--type") terminal.send(step.argument);
  }
  let_settle(terminal);
  if (!write_png(draw_screen(terminal, *font), request.out)) {
    std::fprintf(stderr, "screenshot: cannot write %s\n", request.out.c_str());
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace tazel

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  std::string complaint;
  const std::optional<tazel::REQUEST> request = tazel::read_request(arguments, complaint);
  if (!request) return tazel::usage(complaint);
  return tazel::take(*request);
}
