// MATLAB values that hold no number, and numbers of other classes than
// double, as a user can pass them to any command.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "host.h"

struct LabelledInput {
    std::string label;
    mexhost::Array array;
};

// Everything mxGetScalar has no value for.
inline std::vector<LabelledInput> inputs_without_a_number()
{
    std::vector<LabelledInput> inputs;
    inputs.push_back({"[]", mexhost::empty()});
    inputs.push_back({"''", mexhost::text("")});
    inputs.push_back({"zeros(1,0,'int8')", mexhost::numeric(mexhost::INT8_CLASS, 1, 0)});
    inputs.push_back({"false(0,3)", mexhost::numeric(mexhost::LOGICAL_CLASS, 0, 3)});
    inputs.push_back({"{1}", mexhost::cell(1, 1)});
    inputs.push_back({"struct()", mexhost::structure(1, 1, {"a"})});
    inputs.push_back({"@sin", mexhost::unbacked(mexhost::FUNCTION_CLASS, 1, 1)});
    inputs.push_back({"an object", mexhost::unbacked(mexhost::OBJECT_CLASS, 1, 1)});
    return inputs;
}

// A 1-by-n array of the class, its first element's bytes given.
template <typename T>
mexhost::Array first_element(int class_id, T value, std::size_t columns = 1, bool complex = false)
{
    mexhost::Array array = mexhost::numeric(class_id, 1, columns, complex);
    std::memcpy(mexhost::real_data(array.get()), &value, sizeof value);
    return array;
}

inline mexhost::Array complex_scalar(double real, double imaginary)
{
    mexhost::Array array = first_element<double>(mexhost::DOUBLE_CLASS, real, 1, true);
    std::memcpy(mexhost::imaginary_data(array.get()), &imaginary, sizeof imaginary);
    return array;
}

// A char row from UTF-16 code units, characters beyond one byte included.
inline mexhost::Array utf16_text(const std::u16string &characters)
{
    mexhost::Array array = mexhost::numeric(mexhost::CHAR_CLASS, 1, characters.size());
    std::memcpy(mexhost::real_data(array.get()), characters.data(),
                characters.size() * sizeof(char16_t));
    return array;
}
