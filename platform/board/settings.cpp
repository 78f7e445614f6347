#include "settings.h"

#include <cmath>
#include <complex>
#include <string>

#include "board.h"
#include "environment.h"
#include "setting_text.h"

namespace velkora_sim {

namespace {

const char DEFAULT_VERSION[] = "velkora-sim 1.0";

// At most MAX_SHOWN bytes of the text, cut before a byte that continues a
// UTF-8 character so that what is shown stays valid text, and "..." when
// cut.
std::string shortened(const std::string &text)
{
    const std::size_t MAX_SHOWN = 40;
    if (text.size() <= MAX_SHOWN) {
        return text;
    }
    std::size_t end = MAX_SHOWN;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80) {
        --end;
    }
    return text.substr(0, end) + "...";
}

// Reads the VELKORA_SIM_ variables, each as the manual documents it, and
// says why of each text it refuses.
class EnvironmentReader {
public:
    // The variable's text without the blanks and line ends around it; none
    // when it is unset or holds nothing else.
    std::optional<std::string> text(const char *name)
    {
        const char *raw = environment_text(name);
        if (raw == nullptr) {
            return std::nullopt;
        }
        std::string value = trimmed(raw);
        if (value.empty()) {
            return std::nullopt;
        }
        return value;
    }

    // A 32-bit word: the signed range and, for words written in hex, the
    // unsigned one (0x80000004 is the word with its high bit set).
    std::optional<std::int32_t> word(const char *name)
    {
        const std::optional<std::string> value = text(name);
        WholeNumber number;
        if (!value || !whole(name, *value, number)) {
            return std::nullopt;
        }
        const std::uint64_t most = number.negative ? 0x80000000u : 0xffffffffu;
        if (number.magnitude > most) {
            refuse(name, *value, "outside -2147483648 to 4294967295");
            return std::nullopt;
        }
        const std::uint32_t bits = static_cast<std::uint32_t>(number.magnitude);
        return static_cast<std::int32_t>(number.negative ? 0u - bits : bits);
    }

    std::optional<std::uint64_t> seed(const char *name)
    {
        const std::optional<std::string> value = text(name);
        WholeNumber number;
        if (!value || !whole(name, *value, number)) {
            return std::nullopt;
        }
        if (number.negative) {
            refuse(name, *value, "negative");
            return std::nullopt;
        }
        return number.magnitude;
    }

    // A real number that accepted allows; described says what it allows.
    template <typename Accept>
    std::optional<double> real(const char *name, Accept accepted, const char *described)
    {
        const std::optional<std::string> value = text(name);
        if (!value) {
            return std::nullopt;
        }
        const std::optional<double> number = read_real(*value);
        if (!number) {
            refuse(name, *value, "not a number");
            return std::nullopt;
        }
        if (!accepted(*number)) {
            refuse(name, *value, std::string("not ") + described);
            return std::nullopt;
        }
        return number;
    }

    // Two real numbers parted by separator (form names them, as in
    // "re,im"), each of which accepted allows; described says what it allows.
    template <typename Accept>
    std::optional<RealPair> pair(const char *name, char separator, const char *form,
                                 Accept accepted, const char *described)
    {
        const std::optional<std::string> value = text(name);
        if (!value) {
            return std::nullopt;
        }
        const std::optional<RealPair> numbers = read_real_pair(*value, separator);
        if (!numbers) {
            refuse(name, *value, std::string("not two numbers ") + form);
            return std::nullopt;
        }
        if (!accepted(numbers->first, numbers->second)) {
            refuse(name, *value, std::string("not ") + described);
            return std::nullopt;
        }
        return numbers;
    }

    void refuse(const char *name, const std::string &value, const std::string &why)
    {
        refusals.push_back(name + (' ' + quoted(value)) + " refused: " + why);
        brief_refusals.push_back(name + (' ' + quoted(shortened(value))) + " refused: " + why);
    }

    std::vector<std::string> refusals;
    // The same with each value cut short, for the version text.
    std::vector<std::string> brief_refusals;

private:
    bool whole(const char *name, const std::string &value, WholeNumber &number)
    {
        switch (read_whole_number(value, number)) {
        case WholeNumberText::READ:
            return true;
        case WholeNumberText::TOO_LARGE:
            refuse(name, value, "above 2^64-1");
            return false;
        case WholeNumberText::MALFORMED:
            break;
        }
        refuse(name, value, "not a whole number in decimal or 0x hex");
        return false;
    }
};

bool finite(double v) { return std::isfinite(v); }
bool positive(double v) { return v > 0.0; }
bool positive_finite(double v) { return v > 0.0 && std::isfinite(v); }
bool not_negative_finite(double v) { return v >= 0.0 && std::isfinite(v); }
// A time base off by less than a factor of two either way: every duration
// stays above 0 and finite.
bool clock_error(double ppm) { return ppm > -1e6 && ppm <= 1e6; }
bool b1_spread(double relative) { return relative >= 0.0 && relative <= MAX_B1_SPREAD; }

void read_sample(EnvironmentReader &reader, Sample &sample)
{
    const Sample defaults;
    sample.t2_ms = reader.real("VELKORA_SIM_T2_MS", positive, "above 0").value_or(defaults.t2_ms);
    sample.lines = defaults.lines;
    sample.lines.front().t2_ms = sample.t2_ms;
    const char *lines_name = "VELKORA_SIM_RESONANCE_MHZ";
    if (const std::optional<std::string> lines = reader.text(lines_name)) {
        std::string why;
        if (const auto parsed = parse_lines(lines->c_str(), sample.t2_ms, why)) {
            sample.lines = *parsed;
        } else {
            reader.refuse(lines_name, *lines, why);
        }
    }
    sample.t1_ms = reader.real("VELKORA_SIM_T1_MS", positive, "above 0");
    sample.b1_90_us = reader.real("VELKORA_SIM_B1_90_US", positive_finite, "finite and above 0")
                          .value_or(defaults.b1_90_us);
    sample.signal_counts =
        reader.real("VELKORA_SIM_SIGNAL", finite, "finite").value_or(defaults.signal_counts);
    sample.noise_counts =
        reader.real("VELKORA_SIM_NOISE", not_negative_finite, "finite and 0 or more")
            .value_or(defaults.noise_counts);
    sample.shim_fwhm_hz = reader.real("VELKORA_SIM_SHIM_HZ", not_negative_finite,
                                      "finite and 0 or more")
                              .value_or(defaults.shim_fwhm_hz);
    sample.b1_spread = reader.real("VELKORA_SIM_B1_SPREAD", b1_spread, "0 to 0.25")
                           .value_or(defaults.b1_spread);
    sample.drift_hz_per_min =
        reader.real("VELKORA_SIM_DRIFT_HZ_PER_MIN", finite, "finite")
            .value_or(defaults.drift_hz_per_min);
}

bool both_finite(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

// A second channel still in quadrature: a gain above 0, a phase error
// short of a quarter turn either way.
bool quadrature(double gain, double phase_deg)
{
    return gain > 0.0 && std::isfinite(gain) && phase_deg > -90.0 && phase_deg < 90.0;
}

bool ring(double counts, double tau_us) { return std::isfinite(counts) && positive_finite(tau_us); }

void read_receiver(EnvironmentReader &reader, ReceiverFaults &faults)
{
    faults.phase_deg = reader.real("VELKORA_SIM_RX_PHASE_DEG", finite, "finite");
    faults.dc_counts.reset();
    if (const auto dc = reader.pair("VELKORA_SIM_DC_COUNTS", ',', "re,im", both_finite,
                                    "both finite")) {
        faults.dc_counts = std::complex<double>(dc->first, dc->second);
    }
    faults.imbalance.reset();
    if (const auto iq = reader.pair("VELKORA_SIM_IQ_IMBALANCE", ',', "gain,phase_deg",
                                    quadrature,
                                    "a finite gain above 0 and a phase between -90 and 90")) {
        faults.imbalance = QuadratureImbalance{iq->first, iq->second};
    }
    faults.ring_down.reset();
    if (const auto rd = reader.pair("VELKORA_SIM_RINGDOWN", ':', "counts:tau_us", ring,
                                    "finite counts and a finite tau above 0")) {
        faults.ring_down = RingDown{rd->first, rd->second};
    }
}

}  // namespace

std::vector<std::string> read_environment()
{
    Board &b = board();
    EnvironmentReader reader;
    const char *version = environment_text("VELKORA_SIM_VERSION");
    b.env_version = version != nullptr ? std::optional<std::string>(version) : std::nullopt;
    b.env_decimation = reader.word("VELKORA_SIM_DECIMATION");
    b.env_first_address = reader.word("VELKORA_SIM_FIRST_ADDRESS");
    b.env_status = reader.word("VELKORA_SIM_STATUS");
    b.env_scan_count = reader.word("VELKORA_SIM_SCAN_COUNT");
    const std::optional<std::string> data = reader.text("VELKORA_SIM_DATA");
    b.env_data_pattern = data == "pattern";
    if (data && !b.env_data_pattern) {
        reader.refuse("VELKORA_SIM_DATA", *data, "the only value known is pattern");
    }
    b.env_speedup =
        reader.real("VELKORA_SIM_SPEEDUP", positive_finite, "finite and above 0").value_or(1.0);
    b.env_clock_ppm = reader.real("VELKORA_SIM_CLOCK_PPM", clock_error,
                                  "above -1000000 and at most 1000000")
                          .value_or(0.0);
    b.env_pause_s = reader.real("VELKORA_SIM_PAUSE_S", not_negative_finite, "finite and 0 or more");
    read_sample(reader, b.env_sample);
    b.env_seed = reader.seed("VELKORA_SIM_SEED");
    read_receiver(reader, b.env_receiver);
    // Without a version of its own the board names what it refused in its
    // version text, which ExciteAcquire prints in the host's window.
    b.version_with_refusals = DEFAULT_VERSION;
    for (std::size_t i = 0; i < reader.brief_refusals.size(); ++i) {
        b.version_with_refusals += (i == 0 ? " (" : "; ") + reader.brief_refusals[i];
    }
    if (!reader.brief_refusals.empty()) {
        b.version_with_refusals += ')';
    }
    return reader.refusals;
}

const char *version_text()
{
    const Controls &c = controls();
    if (c.null_version) {
        return nullptr;
    }
    if (c.version) {
        return c.version->c_str();
    }
    const Board &b = board();
    if (b.env_version) {
        return b.env_version->c_str();
    }
    return b.version_with_refusals.empty() ? DEFAULT_VERSION : b.version_with_refusals.c_str();
}

std::int32_t choose_decimation(double spectral_width_mhz)
{
    if (controls().decimation) {
        return *controls().decimation;
    }
    if (board().env_decimation) {
        return *board().env_decimation;
    }
    const double clock = board().core_clock_mhz > 0.0 ? board().core_clock_mhz
                                                      : DEFAULT_CORE_CLOCK_MHZ;
    const double ratio = std::nearbyint(clock / spectral_width_mhz);
    // A width of zero, a negative one or NaN asks for more than the
    // receiver can narrow: it gets its narrowest filter.
    if (!(spectral_width_mhz > 0.0) || !(ratio <= MAX_DECIMATION)) {
        return MAX_DECIMATION;
    }
    return ratio < MIN_DECIMATION ? MIN_DECIMATION : static_cast<std::int32_t>(ratio);
}

std::int32_t first_instruction_address()
{
    if (controls().first_address) {
        return *controls().first_address;
    }
    return board().env_first_address.value_or(0);
}

}  // namespace velkora_sim
