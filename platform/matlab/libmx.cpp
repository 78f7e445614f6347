// libmx stand-in: arrays, their values and MATLAB's allocator.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "host.h"

namespace mexhost {

namespace {

std::set<mxArray *> &all_arrays()
{
    static std::set<mxArray *> arrays;
    return arrays;
}

// Arrays and blocks created inside the current call, which MATLAB frees
// when the call ends unless an array went to an output slot.
std::vector<mxArray *> &call_arrays()
{
    static std::vector<mxArray *> arrays;
    return arrays;
}

std::vector<void *> &call_blocks()
{
    static std::vector<void *> blocks;
    return blocks;
}

bool in_call = false;

// The inputs of the current call and the libmx calls the command made.
std::vector<const mxArray *> &call_inputs()
{
    static std::vector<const mxArray *> inputs;
    return inputs;
}

std::vector<std::string> &call_log()
{
    static std::vector<std::string> log;
    return log;
}

// "in<k>" for input k, "new<k>" for the k-th array the command created.
std::string array_label(const mxArray *array)
{
    const auto &inputs = call_inputs();
    const auto input = std::find(inputs.begin(), inputs.end(), array);
    if (input != inputs.end()) {
        return "in" + std::to_string(input - inputs.begin() + 1);
    }
    const auto &created = call_arrays();
    const auto made = std::find(created.begin(), created.end(), array);
    if (made != created.end()) {
        return "new" + std::to_string(made - created.begin() + 1);
    }
    return "other";
}

void log_call(const char *function, const mxArray *array = nullptr)
{
    if (in_call) {
        call_log().push_back(array != nullptr ? std::string(function) + " " + array_label(array)
                                              : std::string(function));
    }
}

// A call MATLAB documents as not allowed, with no defined result. MATLAB
// may return anything or crash; the stand-in stops the process, so that
// the test, fuzz run or script that made the call fails where it was made.
[[noreturn]] void misuse(const char *function, const char *what)
{
    std::fprintf(stderr, "libmx stand-in: %s called with %s, which MATLAB does not allow\n",
                 function, what);
    std::fflush(stderr);
    std::abort();
}

bool is_numeric_class(int class_id) { return class_id >= DOUBLE_CLASS && class_id <= UINT64_CLASS; }

// Appends the character as MATLAB hands text to C in a UTF-8 locale.
void append_utf8(std::string &bytes, std::uint16_t character)
{
    if (character < 0x80) {
        bytes += static_cast<char>(character);
    } else if (character < 0x800) {
        bytes += static_cast<char>(0xc0 | (character >> 6));
        bytes += static_cast<char>(0x80 | (character & 0x3f));
    } else {
        bytes += static_cast<char>(0xe0 | (character >> 12));
        bytes += static_cast<char>(0x80 | ((character >> 6) & 0x3f));
        bytes += static_cast<char>(0x80 | (character & 0x3f));
    }
}

std::size_t storage_units(std::size_t bytes)
{
    return (bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
}

mxArray *new_array(int class_id, std::size_t rows, std::size_t columns, bool complex, bool backed)
{
    auto *array = new mxArray_tag;
    array->class_id = class_id;
    array->rows = rows;
    array->columns = columns;
    array->complex = complex;
    if (backed) {
        const std::size_t bytes = rows * columns * element_size(class_id);
        array->real.resize(storage_units(bytes));
        if (complex) {
            array->imaginary.resize(storage_units(bytes));
        }
    }
    all_arrays().insert(array);
    if (in_call) {
        call_arrays().push_back(array);
    }
    return array;
}

void destroy_array(mxArray *array)
{
    if (array == nullptr || all_arrays().erase(array) == 0) {
        return;
    }
    for (mxArray *element : array->elements) {
        destroy_array(element);
    }
    delete array;
}

template <typename T>
double first_as_double(const mxArray *array)
{
    T value;
    std::memcpy(&value, array->real.data(), sizeof value);
    return static_cast<double>(value);
}

}  // namespace

std::size_t element_size(int class_id)
{
    switch (class_id) {
    case LOGICAL_CLASS:
    case INT8_CLASS:
    case UINT8_CLASS:
        return 1;
    case CHAR_CLASS:
    case INT16_CLASS:
    case UINT16_CLASS:
        return 2;
    case SINGLE_CLASS:
    case INT32_CLASS:
    case UINT32_CLASS:
        return 4;
    case DOUBLE_CLASS:
    case INT64_CLASS:
    case UINT64_CLASS:
        return 8;
    default:
        return 0;
    }
}

void ArrayDeleter::operator()(mxArray *array) const { destroy_array(array); }

Array numeric(int class_id, std::size_t rows, std::size_t columns, bool complex)
{
    return Array(new_array(class_id, rows, columns, complex, true));
}

Array scalar(double value)
{
    Array array = numeric(DOUBLE_CLASS, 1, 1);
    std::memcpy(real_data(array.get()), &value, sizeof value);
    return array;
}

Array char_matrix(std::size_t rows, std::size_t columns, const std::string &column_major)
{
    Array array = numeric(CHAR_CLASS, rows, columns);
    auto *characters = static_cast<std::uint16_t *>(real_data(array.get()));
    const std::size_t count = std::min(rows * columns, column_major.size());
    for (std::size_t k = 0; k < count; ++k) {
        characters[k] = static_cast<unsigned char>(column_major[k]);
    }
    return array;
}

Array text(const std::string &characters) { return char_matrix(1, characters.size(), characters); }

Array empty() { return numeric(DOUBLE_CLASS, 0, 0); }

Array cell(std::size_t rows, std::size_t columns)
{
    Array array(new_array(CELL_CLASS, rows, columns, false, false));
    array->elements.assign(rows * columns, nullptr);
    return array;
}

Array structure(std::size_t rows, std::size_t columns, const std::vector<std::string> &fields)
{
    Array array(new_array(STRUCT_CLASS, rows, columns, false, false));
    array->field_names = fields;
    array->elements.assign(rows * columns * fields.size(), nullptr);
    return array;
}

Array unbacked(int class_id, std::size_t rows, std::size_t columns)
{
    return Array(new_array(class_id, rows, columns, false, false));
}

void *real_data(const mxArray *array)
{
    return array->real.empty() ? nullptr : const_cast<std::max_align_t *>(array->real.data());
}

void *imaginary_data(const mxArray *array)
{
    return array->imaginary.empty() ? nullptr
                                    : const_cast<std::max_align_t *>(array->imaginary.data());
}

std::vector<std::int32_t> int32_values(const mxArray *array)
{
    std::vector<std::int32_t> values(array->rows * array->columns);
    if (array->class_id == INT32_CLASS && !values.empty()) {
        std::memcpy(values.data(), array->real.data(), values.size() * sizeof(std::int32_t));
    }
    return values;
}

std::size_t live_arrays() { return all_arrays().size(); }

std::size_t live_allocations() { return call_blocks().size(); }

void begin_call(const std::vector<const mxArray *> &inputs)
{
    call_arrays().clear();
    call_inputs() = inputs;
    call_log().clear();
    in_call = true;
}

std::vector<std::string> take_mx_calls()
{
    std::vector<std::string> log;
    log.swap(call_log());
    return log;
}

void end_call(const std::vector<mxArray *> &kept)
{
    in_call = false;
    call_inputs().clear();
    for (mxArray *array : call_arrays()) {
        if (std::find(kept.begin(), kept.end(), array) == kept.end()) {
            destroy_array(array);
        }
    }
    call_arrays().clear();
    for (void *block : call_blocks()) {
        std::free(block);
    }
    call_blocks().clear();
}

}  // namespace mexhost

using namespace mexhost;

extern "C" {

// MATLAB reads the first element of a numeric, logical or char array (the
// real part of a complex one); an array with no number is a misuse.
double mxGetScalar(const mxArray *array)
{
    log_call("mxGetScalar", array);
    const bool has_class = is_numeric_class(array->class_id) ||
                           array->class_id == LOGICAL_CLASS || array->class_id == CHAR_CLASS;
    if (!has_class) {
        misuse("mxGetScalar", "a cell, struct, function handle or object");
    }
    if (array->rows == 0 || array->columns == 0) {
        misuse("mxGetScalar", "an empty array");
    }
    if (array->real.empty()) {
        return 0.0;  // an unbacked array: its elements are notionally zero
    }
    switch (array->class_id) {
    case DOUBLE_CLASS: return first_as_double<double>(array);
    case SINGLE_CLASS: return first_as_double<float>(array);
    case LOGICAL_CLASS: return first_as_double<std::uint8_t>(array);
    case CHAR_CLASS: return first_as_double<std::uint16_t>(array);
    case INT8_CLASS: return first_as_double<std::int8_t>(array);
    case UINT8_CLASS: return first_as_double<std::uint8_t>(array);
    case INT16_CLASS: return first_as_double<std::int16_t>(array);
    case UINT16_CLASS: return first_as_double<std::uint16_t>(array);
    case INT32_CLASS: return first_as_double<std::int32_t>(array);
    case UINT32_CLASS: return first_as_double<std::uint32_t>(array);
    case INT64_CLASS: return first_as_double<std::int64_t>(array);
    default: return first_as_double<std::uint64_t>(array);
    }
}

bool mxIsNumeric(const mxArray *array)
{
    log_call("mxIsNumeric", array);
    return is_numeric_class(array->class_id);
}

bool mxIsLogical(const mxArray *array)
{
    log_call("mxIsLogical", array);
    return array->class_id == LOGICAL_CLASS;
}

bool mxIsChar(const mxArray *array)
{
    log_call("mxIsChar", array);
    return array->class_id == CHAR_CLASS;
}

bool mxIsDouble(const mxArray *array)
{
    log_call("mxIsDouble", array);
    return array->class_id == DOUBLE_CLASS;
}

bool mxIsComplex(const mxArray *array)
{
    log_call("mxIsComplex", array);
    return array->complex;
}

size_t mxGetM(const mxArray *array)
{
    log_call("mxGetM", array);
    return array->rows;
}

size_t mxGetN(const mxArray *array)
{
    log_call("mxGetN", array);
    return array->columns;
}

void *mxCalloc(size_t count, size_t element_size)
{
    log_call("mxCalloc");
    void *block = std::calloc(count == 0 ? 1 : count, element_size == 0 ? 1 : element_size);
    if (block != nullptr) {
        call_blocks().push_back(block);
    }
    return block;
}

// Copies the characters, column by column, in UTF-8 as MATLAB does in a
// UTF-8 locale: a character beyond ASCII takes two or three bytes, so a
// text may not fit a buffer sized by its character count. Copies the whole
// characters that fit and returns 1 when the text had to be cut; returns 1,
// copying nothing, for an array that is not char; 0 when the whole text,
// the empty text included, was copied.
int mxGetString_730(const mxArray *array, char *buffer, mwSize buffer_length)
{
    log_call("mxGetString_730", array);
    if (array->class_id != CHAR_CLASS || buffer == nullptr || buffer_length == 0) {
        return 1;
    }
    const std::size_t stored = array->real.size() * sizeof(std::max_align_t) / 2;
    const std::size_t count = std::min(array->rows * array->columns, stored);
    const auto *characters = static_cast<const std::uint16_t *>(real_data(array));
    std::string bytes;
    std::size_t copied = 0;
    for (; copied < count; ++copied) {
        const std::size_t before = bytes.size();
        append_utf8(bytes, characters[copied]);
        if (bytes.size() > buffer_length - 1) {
            bytes.resize(before);
            break;
        }
    }
    std::memcpy(buffer, bytes.data(), bytes.size());
    buffer[bytes.size()] = '\0';
    return copied == array->rows * array->columns ? 0 : 1;
}

mxArray *mxCreateNumericMatrix_730(mwSize rows, mwSize columns, mxClassID class_id,
                                   mxComplexity complexity)
{
    mxArray *array = new_array(class_id, rows, columns, complexity != mxREAL, true);
    log_call("mxCreateNumericMatrix_730", array);
    return array;
}

double *mxGetPr(const mxArray *array)
{
    log_call("mxGetPr", array);
    return static_cast<double *>(real_data(array));
}

}  // extern "C"
