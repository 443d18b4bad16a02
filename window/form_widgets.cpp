/*
 * Builds the form's fixed-width entries and drop-downs, its gapless rows and its padded group
 * frames. Widths are counted in average characters of the widget's font. The frame and margins the
 * widget's own size hint adds around its text are added on top, found by subtracting the text's
 * share from that hint. The check box variant trims its hint to what the style draws.
 */
#include "window/form_widgets.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

namespace zolvane {

namespace {

// Inner margin on every side of a group frame's layout, in pixels.
constexpr int group_padding = 10;

// The style's size hint leaves a few pixels of nothing after the focus
// frame, which would widen the gap after the box beyond the layout's.
class TightCheckBox final : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

    QSize sizeHint() const override
    {
        QSize size = QCheckBox::sizeHint();
        QStyleOptionButton option;
        initStyleOption(&option);
        option.rect = QRect(QPoint(0, 0), size);
        const QRect shown = style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option, this);
        // Keeps the hint's width when the click area reaches further; a hint of 120 with a click
        // rect ending at 103 gives 104.
        size.setWidth(std::min(size.width(), shown.right() + 1));
        return size;
    }
};

}  // namespace

QHBoxLayout* row_layout(QWidget* owner)
{
    auto* row = new QHBoxLayout(owner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    return row;
}

QBoxLayout* group_layout(QGroupBox* group, QBoxLayout::Direction direction, int spacing)
{
    auto* layout = new QBoxLayout(direction, group);
    layout->setContentsMargins(group_padding, group_padding, group_padding, group_padding);
    layout->setSpacing(spacing);
    return layout;
}

int chars_px(const QWidget* widget, int chars) { return chars * widget->fontMetrics().averageCharWidth(); }

int entry_width(QLineEdit* entry, int chars)
{
    // The frame and margins around the text are what the entry's own size
    // hint adds to its 17 'x' of text.
    const int chrome = entry->sizeHint().width() - 17 * entry->fontMetrics().horizontalAdvance(QLatin1Char('x'));
    // With 10 chars, an average width of 7 px and 8 px of chrome, the entry is 78 px wide.
    return chars_px(entry, chars) + chrome;
}

int combo_width(QComboBox* combo, int chars)
{
    // With this policy the hint counts `chars` characters of 'X' rather than the entries' texts,
    // so the chrome can be taken out of it.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(chars);
    const int chrome = combo->sizeHint().width() - chars * combo->fontMetrics().horizontalAdvance(QLatin1Char('X'));
    return chars_px(combo, chars) + chrome;
}

QLineEdit* fixed_entry(QWidget* parent, const char* name, int chars)
{
    auto* entry = named(new QLineEdit(parent), name);
    entry->setFixedWidth(entry_width(entry, chars));
    return entry;
}

QComboBox* fixed_combo(QWidget* parent, const char* name, int chars, int entries)
{
    auto* combo = named(new QComboBox(parent), name);
    for (int i = 0; i < entries; ++i) {
        // Added before measuring, since choice_combo and label_choices address the entries by
        // index.
        combo->addItem(QString());
    }
    combo->setFixedWidth(combo_width(combo, chars));
    return combo;
}

QCheckBox* tight_check_box(QWidget* parent) { return new TightCheckBox(parent); }

}  // namespace zolvane
