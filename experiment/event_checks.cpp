/*
 * Checks each row of an event table, then the order of its events, and returns the first fault
 * found as a printf format with 1-based row numbers. The order is checked only once every row has
 * passed. A null format means the board can play the table.
 */
#include "event_table.h"

#include "limits.h"

// Rows arrive 0-based and leave 1-based for the message; an omitted other_row also becomes 1.
static EventFault fault(const char *format, int32_t row, int32_t other_row = 0)
{
    EventFault found = {format, row + 1, other_row + 1};
    return found;
}

static EventFault no_fault(void)
{
    EventFault none = {nullptr, 0, 0};
    return none;
}

// Codes are compared exactly, so NaN or 1.5 matches no code and is refused.
static bool is_known_code(double code)
{
    return code == EVENT_WAIT || is_pulse_code(code) || code == EVENT_WINDOW;
}

static EventFault row_fault(const EventTable *table, int32_t row)
{
    const double code = event_code(table, row);
    const double duration = event_duration_us(table, row);
    if (!is_known_code(code)) {
        return fault("events row %d: unknown event code; use 0 for a wait, 1 for a hard pulse, "
                     "2 for a sinc pulse, 3 for the acquisition window",
                     row);
    }
    // Any nonzero window duration is refused here, NaN included, since NaN is not equal to 0.
    if (code == EVENT_WINDOW) {
        if (duration != 0.0) {
            return fault("events row %d: the window's duration must be 0: its length is "
                         "num_points samples at SW",
                         row);
        }
    } else if (isnan(duration)) {
        return fault("events row %d: the duration is NaN", row);
    } else if (isinf(duration)) {
        return fault("events row %d: the duration is infinite", row);
    } else if (!duration_long_enough(duration)) {
        return fault("events row %d: the duration is under 0.065 us, the shortest the board "
                     "can time",
                     row);
    } else if (!duration_finite_in_ns(duration)) {
        return fault("events row %d: the duration is too long for the board to time", row);
    }
    if (event_phase(table, row) != 0.0) {
        return fault("events row %d: the third column (the pulse's phase) must be 0", row);
    }
    return no_fault();
}

static EventFault order_fault(const EventTable *table)
{
    const int32_t last = table->rows - 1;
    if (!is_pulse_code(event_code(table, 0))) {
        return fault("events row %d: the first event must be a pulse (code 1 or 2)", 0);
    }
    // Every row is scanned, so a second window is caught even when the last row is a window too.
    // For example, codes 1 3 0 3 with valid durations report rows 2 and 4.
    int32_t window = -1;
    for (int32_t row = 0; row <= last; ++row) {
        if (event_code(table, row) != EVENT_WINDOW) {
            continue;
        }
        if (window >= 0) {
            return fault("events rows %d and %d: two acquisition windows; a sequence has "
                         "exactly one, its last event",
                         window, row);
        }
        window = row;
    }
    if (window < 0) {
        return fault("events has no acquisition window: its last row must be [3 0 0]", last);
    }
    if (window != last) {
        return fault("events row %d: the acquisition window must be the last event", window);
    }
    // This is reached only with row 0 a pulse and the window last, so the table has two or more
    // rows and last - 1 is at least 0.
    if (event_code(table, last - 1) != EVENT_WAIT) {
        return fault("events row %d: the acquisition window must follow a wait (code 0), the "
                     "receiver's transient time",
                     window);
    }
    return no_fault();
}

// Row faults win over order faults: a bad duration in row 5 is reported even when row 1 is no
// pulse.
EventFault first_event_fault(const EventTable *table)
{
    for (int32_t row = 0; row < table->rows; ++row) {
        const EventFault found = row_fault(table, row);
        if (found.format != nullptr) {
            return found;
        }
    }
    return order_fault(table);
}
