#pragma once
// The maintenance threads: one pass that trims the thumbnail cache, and the idle eviction of
// cached inference sessions every 60 seconds.

#include <chrono>

namespace velmora {

class App;

inline constexpr auto kIdleEvictionPeriod = std::chrono::seconds(60);
inline constexpr auto kIdleLimit = std::chrono::seconds(300);

// Starts the detached maintenance threads; a thread that cannot be created stops start-up.
void start_maintenance(App& app);

}  // namespace velmora
