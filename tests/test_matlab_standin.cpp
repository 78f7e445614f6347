// The MATLAB stand-in holds commands to what MATLAB documents, no kinder:
// calls MATLAB leaves undefined stop the test that made them, and a call
// that leaves a requested output unset ends in MATLAB's error.
#include <gtest/gtest.h>

#include "host.h"
#include "support/odd_inputs.h"

namespace {

TEST(MatlabStandIn, MxGetScalarOfAnArrayWithoutANumberStopsTheCaller)
{
    for (LabelledInput &odd : inputs_without_a_number()) {
        const mxArray *array = odd.array.get();
        EXPECT_DEATH(mxGetScalar(array), "mxGetScalar called with .*which MATLAB does not allow")
            << odd.label;
    }
}

TEST(MatlabStandIn, MxGetStringCopiesWholeCharactersAndSaysWhenItCut)
{
    struct Case {
        const char *label;
        mexhost::Array array;
        std::size_t buffer_length;
        int result;
        std::string copied;
    };
    Case cases[] = {
        {"empty text", mexhost::text(""), 1, 0, ""},
        {"text that fits", mexhost::text("sinc"), 5, 0, "sinc"},
        {"text one byte too long", mexhost::text("sinc"), 4, 1, "sin"},
        {"two-row char, column by column", mexhost::char_matrix(2, 2, "hrad"), 5, 0, "hrad"},
        // U+00E9 is two bytes in UTF-8, U+20AC three: what fits is kept whole.
        {"e acute", utf16_text(u"caf\u00e9"), 5, 1, "caf"},
        {"e acute with room", utf16_text(u"caf\u00e9"), 6, 0, "caf\xc3\xa9"},
        {"euro sign", utf16_text(u"\u20ac1"), 3, 1, ""},
        {"not char: buffer untouched", mexhost::scalar(1), 8, 1, "xxxxxxxx"},
    };
    for (Case &c : cases) {
        std::string buffer(c.buffer_length, 'x');
        EXPECT_EQ(mxGetString_730(c.array.get(), buffer.data(), c.buffer_length), c.result)
            << c.label;
        EXPECT_EQ(std::string(buffer.c_str()), c.copied) << c.label;
    }
}

void sets_first_output(int, mxArray *plhs[], int, const mxArray *[])
{
    plhs[0] = mxCreateNumericMatrix_730(1, 1, mxINT32_CLASS, mxREAL);
}

void sets_nothing(int, mxArray *[], int, const mxArray *[]) {}

TEST(MatlabStandIn, ARequestedOutputLeftUnsetEndsInMatlabsError)
{
    const std::string unset = "One or more output arguments not assigned during call to \"Cmd\".";
    struct Case {
        mexhost::MexFunction function;
        int nlhs;
        const char *error;  // null: none
    } cases[] = {
        {sets_nothing, 0, nullptr},  // ans may stay unset
        {sets_nothing, 1, unset.c_str()},
        {sets_first_output, 0, nullptr},
        {sets_first_output, 1, nullptr},
        {sets_first_output, 2, unset.c_str()},
    };
    const std::size_t arrays_before = mexhost::live_arrays();
    for (const Case &c : cases) {
        const auto result = mexhost::call("Cmd", c.function, c.nlhs, {});
        EXPECT_EQ(result.error.value_or("none"), c.error != nullptr ? c.error : "none") << c.nlhs;
        if (c.error != nullptr) {
            for (const auto &output : result.outputs) {
                EXPECT_EQ(output, nullptr);
            }
        }
    }
    EXPECT_EQ(mexhost::live_arrays(), arrays_before);
}

}  // namespace
