#pragma once
// A window of the desktop shell as the command layer sees it. The GTK shell implements it;
// the headless runner has none.

#include <string>
#include <string_view>

namespace velmora {

class Window {
 public:
  virtual ~Window() = default;
  virtual std::string label() const = 0;
};

// The shell's windows, looked up by label.
class WindowHost {
 public:
  virtual ~WindowHost() = default;
  virtual Window* window(std::string_view label) = 0;
};

}  // namespace velmora
