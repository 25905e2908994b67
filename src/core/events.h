#pragma once
// One sink for every event the back end emits: the window forwards events to its pages, the
// headless runner prints them. A failed emission is never the emitter's concern.

#include <string_view>

#include "core/json.h"

namespace velmora {

class EventSink {
 public:
  virtual ~EventSink() = default;
  // May be called from any thread.
  virtual void emit(std::string_view event, const OJson& payload) = 0;
};

class NullEventSink final : public EventSink {
 public:
  void emit(std::string_view, const OJson&) override {}
};

}  // namespace velmora
