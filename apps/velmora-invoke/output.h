#pragma once
// Line output of the headless runner: one JSON document per line, whole lines only, from any thread.

#include <cstdio>
#include <mutex>
#include <string>

#include "core/events.h"
#include "core/json.h"

namespace velmora::invoke {

class LineWriter {
 public:
  void write(const OJson& line) {
    // Invalid UTF-8 in a file name must not end the run: it is written as U+FFFD.
    const std::string text = line.dump(-1, ' ', false, OJson::error_handler_t::replace);
    std::lock_guard lock(mutex_);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }

 private:
  std::mutex mutex_;
};

class PrintingEventSink final : public EventSink {
 public:
  explicit PrintingEventSink(LineWriter& out) : out_(out) {}
  void emit(std::string_view event, const OJson& payload) override {
    OJson line;
    line["event"] = event;
    line["payload"] = payload;
    out_.write(line);
  }

 private:
  LineWriter& out_;
};

}  // namespace velmora::invoke
