#pragma once

#include <QBoxLayout>
#include <QLatin1String>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QWidget;

namespace zolvane {

// Gives `widget` the object name tests find it by.
template <typename W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A row with no margins and no gaps of its own: the form adds each gap.
QHBoxLayout* row_layout(QWidget* owner);
// The layout of a group's frame, with the frame's padding inside it.
QBoxLayout* group_layout(QGroupBox* group, QBoxLayout::Direction direction, int spacing);

// `chars` average characters of `widget`'s font, in pixels.
[[nodiscard]] int chars_px(const QWidget* widget, int chars);
// An entry whose text area holds `chars` average characters.
[[nodiscard]] int entry_width(QLineEdit* entry, int chars);
// A read-only drop-down whose text area holds `chars` average characters,
// arrow and frame added by the style. Sets the drop-down's size policy.
int combo_width(QComboBox* combo, int chars);

// An entry of a fixed width that holds `chars` average characters.
QLineEdit* fixed_entry(QWidget* parent, const char* name, int chars);
// A drop-down of a fixed width with `entries` empty entries, labelled later
// in the window's language.
QComboBox* fixed_combo(QWidget* parent, const char* name, int chars, int entries);
// A check box as wide as what it shows, so that the gap after it is the
// layout's alone.
QCheckBox* tight_check_box(QWidget* parent);

}  // namespace zolvane
