// How a GBBM member serves the special pages of the device's main area: built,
// or refused with one of its two page texts ("Under development." or "Not
// defined spare area.").
#pragma once

namespace gbbm2 {

enum class PageForm { kBuilt, kUnderDevelopment, kNotDefined };

}  // namespace gbbm2
