// Boost 1.74's numeric conversion traits wrap their own enumerations in mpl::integral_c, whose
// "prior" names the value before the first enumerator. That value lies outside the enumeration,
// and clang (16 and newer) rejects it in a constant expression, so a test that uses
// boost::geometry (is_valid among others) does not compile with clang. These wrappers are the
// same but for "next" and "prior", which nothing there uses. Include before any Boost header.
#pragma once

#include <boost/mpl/integral_c_fwd.hpp>
#include <boost/mpl/integral_c_tag.hpp>
#include <boost/numeric/conversion/int_float_mixture_enum.hpp>
#include <boost/numeric/conversion/sign_mixture_enum.hpp>
#include <boost/numeric/conversion/udt_builtin_mixture_enum.hpp>

#define VESK_BOOST_CONVERSION_ENUM_WRAPPER(Enum)                                                                       \
    namespace mpl_ {                                                                                                   \
    template <boost::numeric::Enum N> struct integral_c<boost::numeric::Enum, N> {                                     \
        static constexpr boost::numeric::Enum value = N;                                                               \
        using type = integral_c;                                                                                       \
        using value_type = boost::numeric::Enum;                                                                       \
        using tag = integral_c_tag;                                                                                    \
        constexpr operator boost::numeric::Enum() const { return value; }                                              \
    };                                                                                                                 \
    }

VESK_BOOST_CONVERSION_ENUM_WRAPPER(int_float_mixture_enum)
VESK_BOOST_CONVERSION_ENUM_WRAPPER(sign_mixture_enum)
VESK_BOOST_CONVERSION_ENUM_WRAPPER(udt_builtin_mixture_enum)

#undef VESK_BOOST_CONVERSION_ENUM_WRAPPER
