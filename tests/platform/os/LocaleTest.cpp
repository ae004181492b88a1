/*
 * Checks two ways of finding the decimal separator: the one the environment's variables ask for,
 * and the one in force for the calling thread's C locale. A German locale is built in a scratch
 * folder and reached through LOCPATH, and tests are skipped where it cannot be built. Environment
 * changes go through a guard object that undoes them at the end of its scope.
 */
#include "platform/os/Locale.h"

#include "platform/os/TestLocales.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Sets environment variables for one test and puts the old values back.
class ScopedEnvironment {
public:
    ~ScopedEnvironment()
    {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    void Set(const std::string& name, const std::string& value)
    {
        // The old value is copied before setenv, which may invalidate the pointer from getenv.
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name.c_str(), value.c_str(), 1);
    }

private:
    // An empty optional marks a variable that was not set, so that it is removed again and not
    // left behind as an empty string.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(UserDecimalSeparator, FollowsTheEnvironmentsNumericLocale)
{
    const auto locales = TestLocales::Build("de_DE", "UTF-8");
    if (!locales)
        GTEST_SKIP() << "localedef is not available";
    // Kept as a copy, since a later setlocale may overwrite the returned text. The comparison at
    // the end proves that asking for the separator left the process's locale alone.
    const std::string globalBefore = std::setlocale(LC_ALL, nullptr);

    struct Case {
        const char* lcAll;
        char expected;
    };
    const Case cases[] = {
        {"de_DE.UTF-8", ','}, {"C", '.'}, {"xx_NOWHERE.UTF-8", '.'}, // a locale that cannot be loaded
    };
    for (const Case& c : cases) {
        // Lives for one pass, so each case starts from the original environment.
        ScopedEnvironment environment;
        environment.Set("LOCPATH", *locales);
        environment.Set("LC_ALL", c.lcAll);
        EXPECT_EQ(Platform::Os::UserDecimalSeparator(), c.expected) << c.lcAll;
    }
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), globalBefore);
}

TEST(UserDecimalSeparator, ReadsLcNumericRatherThanTheOtherCategories)
{
    const auto locales = TestLocales::Build("de_DE", "UTF-8");
    if (!locales)
        GTEST_SKIP() << "localedef is not available";
    ScopedEnvironment environment;
    environment.Set("LOCPATH", *locales);
    // LC_ALL outranks LC_NUMERIC, and LANG serves categories that have no variable of their own,
    // so the ',' can come only from LC_NUMERIC.
    environment.Set("LC_ALL", "");
    environment.Set("LANG", "C");
    environment.Set("LC_NUMERIC", "de_DE.UTF-8");
    EXPECT_EQ(Platform::Os::UserDecimalSeparator(), ',');
}

TEST(CurrentDecimalPoint, IsTheCallingThreadsCLocalePoint)
{
    EXPECT_EQ(Platform::Os::CurrentDecimalPoint(), std::localeconv()->decimal_point[0]);

    const auto locales = TestLocales::Build("de_DE", "UTF-8");
    if (!locales)
        GTEST_SKIP() << "localedef is not available";
    ScopedEnvironment environment;
    environment.Set("LOCPATH", *locales);
    locale_t german = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", static_cast<locale_t>(0));
    ASSERT_NE(german, static_cast<locale_t>(0));
    // uselocale changes the calling thread alone. The previous locale has to be back in place
    // before freelocale, because a locale still in use must not be freed.
    const locale_t previous = uselocale(german);
    EXPECT_EQ(Platform::Os::CurrentDecimalPoint(), ',');
    uselocale(previous);
    freelocale(german);
    EXPECT_EQ(Platform::Os::CurrentDecimalPoint(), '.');
}

} // namespace
