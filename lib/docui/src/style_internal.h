#pragma once
#include <docui/computed_values.h>
#include <docui/property.h>

namespace docui::detail {

/// Computes the values of one element: for each property the local value (unless its unit is
/// Unknown), else the winning sheet value, else the parent's value for inherited properties,
/// else the default. A value that does not fit its property is treated as not set.
void ComputeValues(ComputedValues& out, const ComputedValues* parent, const PropertyDictionary& local,
                   const Property* const sheet[kNumPropertyIds], float dp_ratio);

} // namespace docui::detail
