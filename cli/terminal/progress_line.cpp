#include "cli/terminal/terminal.h"

#include <utility>

namespace zolvane::terminal {
namespace {

// A terminal that cannot say how wide it is is taken for the classic width.
constexpr int unknown_columns = 80;

}  // namespace

ProgressLine::ProgressLine(bool shown) : ProgressLine(shown, shown ? standard_error_surface() : ProgressSurface{}) {}

ProgressLine::ProgressLine(bool shown, ProgressSurface surface) : _shown(shown), _surface(std::move(surface)) {}

ProgressLine::~ProgressLine() { clear(); }

void ProgressLine::show(std::string_view text)
{
    if (!_shown) return;
    const long long now = _surface.now_ms();
    if (_drawn && now - _last_draw_ms < redraw_ms) return;
    _last_draw_ms = now;
    const int columns = _surface.columns();
    // The last column is left free: writing into it makes some terminals
    // wrap, and the next '\r' would then return to the wrong line.
    const std::string fitted = fitted_to_width(text, (columns > 0 ? columns : unknown_columns) - 1);
    const int width = display_width(fitted);
    std::string line = "\r" + fitted;
    if (_surface.erases_by_escape) {
        line += "\x1b[K";
    } else if (width < _drawn_columns) {
        line.append(static_cast<std::size_t>(_drawn_columns - width), ' ');
    }
    _surface.write(line);
    _drawn = true;
    _drawn_columns = width;
}

void ProgressLine::clear()
{
    if (!_drawn) return;
    if (_surface.erases_by_escape) {
        _surface.write("\r\x1b[K");
    } else {
        std::string blank(static_cast<std::size_t>(_drawn_columns) + 2, ' ');
        blank.front() = '\r';
        blank.back() = '\r';
        _surface.write(blank);
    }
    _drawn = false;
    _drawn_columns = 0;
}

}  // namespace zolvane::terminal
