/*
 * Connects form values to Qt widgets both ways: each bind() feeds the widget's change signal to
 * take(), which stores the edit without echoing it back, and attaches a show function that pushes
 * the current value at once and again on each set().
 */
#include "window/bound_value.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace zolvane {

void TextVar::bind(QLineEdit* entry)
{
    QObject::connect(entry, &QLineEdit::textChanged, entry, [this](const QString& text) { take(text); });
    attach([entry](const QString& text) {
        if (entry->text() != text) {
            entry->setText(text);
        }
    });
}

void TextVar::bind(QComboBox* combo)
{
    QObject::connect(combo, &QComboBox::currentTextChanged, combo, [this](const QString& text) { take(text); });
    attach([combo](const QString& text) {
        // A text the combo does not list leaves its current entry unchanged.
        const int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0 && index != combo->currentIndex()) {
            combo->setCurrentIndex(index);
        }
    });
}

void FlagVar::bind(QCheckBox* check)
{
    QObject::connect(check, &QCheckBox::toggled, check, [this](bool on) { take(on); });
    attach([check](bool on) {
        if (check->isChecked() != on) {
            check->setChecked(on);
        }
    });
}

}  // namespace zolvane
