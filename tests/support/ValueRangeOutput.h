#pragma once

// Prints value ranges in test messages as "(first, last)".

#include "kvbase/util/ValueRange.h"

#include <ostream>

template <typename T> std::ostream& operator<<(std::ostream& out, const value_range<T>& r)
{
    return out << "(" << r.first << ", " << r.last << ")";
}
