#pragma once
// The interface's asset table, generated at build time by velmora-assetgen.

#include <span>

#include "platform/assets.h"

namespace velmora::embedded {
std::span<const platform::AssetEntry> ui_assets();
}
