// The simulated board reads its settings' numbers with a full stop for the
// decimal point whatever the host's locale: a host that sets a
// decimal-comma locale (as MATLAB or a C program may) still gets 12.5 for
// "12.5" and a refusal for "12,5". The locale is German, generated here
// with localedef into a folder of the test's own when the system has none;
// the tests are skipped, saying why, when no decimal-comma locale can be set.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "setting_text.h"
#include "velkora.h"

namespace {

const char COMMA_LOCALE[] = "de_DE.UTF-8";

// Sets COMMA_LOCALE for the whole process; why it could not be set otherwise.
std::string set_comma_locale()
{
    const std::string folder = ::testing::TempDir() + "velkora_locales";
    if (std::setlocale(LC_ALL, COMMA_LOCALE) == nullptr) {
        // Made by an earlier run, or made now.
        setenv("LOCPATH", folder.c_str(), 1);
        if (std::setlocale(LC_ALL, COMMA_LOCALE) == nullptr) {
            std::system(("mkdir -p " + folder + " && localedef -i de_DE -f UTF-8 " + folder + "/" +
                         COMMA_LOCALE + " >/dev/null 2>&1")
                            .c_str());
        }
        if (std::setlocale(LC_ALL, COMMA_LOCALE) == nullptr) {
            return std::string(COMMA_LOCALE) + " is not installed and localedef could not make it";
        }
    }
    if (std::string(std::localeconv()->decimal_point) != ",") {
        return std::string(COMMA_LOCALE) + " has no decimal comma here";
    }
    // The locale bites: the C library itself stops at the full stop.
    char *end = nullptr;
    std::strtod("12.5", &end);
    if (*end != '.') {
        return "strtod reads 12.5 whole in the comma locale";
    }
    return "";
}

class CommaLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string why = set_comma_locale();
        if (!why.empty()) {
            GTEST_SKIP() << "no decimal-comma locale: " << why;
        }
    }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

const double INF = std::numeric_limits<double>::infinity();

}  // namespace

// The README's grammar, value by value: what reads and what is refused.
TEST_F(CommaLocale, RealNumbersReadWithAFullStop)
{
    struct Case {
        const char *text;
        bool read;
        double value;
    };
    const Case cases[] = {
        {"12.5", true, 12.5},
        {"-12.5", true, -12.5},
        {"1000", true, 1000.0},
        {"+1E+3", true, 1000.0},
        {"1000.", true, 1000.0},
        {".5", true, 0.5},
        {"2.5e-3", true, 0.0025},
        {"0x3e8", true, 1000.0},
        {"0x1.f4p9", true, 1000.0},  // 1 + 244/256 = 1.953125, times 512
        {"0X.8", true, 0.5},
        {"-0x10P-4", true, -1.0},
        {"inf", true, INF},
        {"-Infinity", true, -INF},
        {"1e400", true, INF},
        {"0x1p99999", true, INF},
        {"1e-400", true, 0.0},
        {"4.9406564584124654e-324", true, 4.9406564584124654e-324},  // the least double
        {"0.1", true, 0.1},
        {"12,5", false, 0.0},
        {"1,000", false, 0.0},
        {"nan", false, 0.0},
        {"1e", false, 0.0},
        {"0x", false, 0.0},
        {"0x1p", false, 0.0},
        {"1.2.3", false, 0.0},
        {"1 2", false, 0.0},
        {"3ms", false, 0.0},
        {"", false, 0.0},
        {" 1", false, 0.0},
        {"+", false, 0.0},
        {".", false, 0.0},
        {"infinit", false, 0.0},
    };
    for (const Case &c : cases) {
        const std::optional<double> value = velkora_sim::read_real(c.text);
        ASSERT_EQ(value.has_value(), c.read) << '"' << c.text << '"';
        if (c.read) {
            EXPECT_EQ(*value, c.value) << '"' << c.text << '"';
        }
    }
    const std::optional<velkora_sim::RealPair> pair = velkora_sim::read_real_pair(" 1.5 , -2.25 ", ',');
    ASSERT_TRUE(pair.has_value());
    EXPECT_EQ(pair->first, 1.5);
    EXPECT_EQ(pair->second, -2.25);
}

// Through the board library: kx_init reads the settings, and its version
// text names what it refused.
TEST_F(CommaLocale, BoardTakesTheFullStopAndRefusesTheComma)
{
    unsetenv("VELKORA_SIM_VERSION");
    const struct {
        const char *name, *value;
        bool refused;
    } cases[] = {
        {"VELKORA_SIM_T2_MS", "12.5", false},
        {"VELKORA_SIM_T2_MS", "12,5", true},
        {"VELKORA_SIM_RESONANCE_MHZ", "21.3051:0.5:20, 21.2988", false},
        {"VELKORA_SIM_DC_COUNTS", "400.5, -250.25", false},
    };
    for (const auto &c : cases) {
        setenv(c.name, c.value, 1);
        ASSERT_EQ(kx_init(), 0);
        const std::string version = kx_get_version();
        kx_close();
        unsetenv(c.name);
        EXPECT_EQ(version.find("refused") != std::string::npos, c.refused)
            << c.name << "=" << c.value << ": " << version;
    }
}
