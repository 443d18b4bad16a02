#pragma once

#include <functional>
#include <utility>

#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace zolvane {

// A form value that may be bound to one widget, both ways: editing the widget
// changes the value, and set() changes the widget.
template <typename T>
class BoundValue {
public:
    explicit BoundValue(T initial = T{}) : _value(std::move(initial)) {}
    BoundValue(const BoundValue&) = delete;
    BoundValue& operator=(const BoundValue&) = delete;

    [[nodiscard]] const T& get() const noexcept { return _value; }

    void set(const T& value)
    {
        _value = value;
        if (_show) {
            _show(_value);
        }
    }

protected:
    // The widget reports its edits through take(); show pushes a value to it.
    void attach(std::function<void(const T&)> show)
    {
        _show = std::move(show);
        _show(_value);
    }
    void take(const T& value) { _value = value; }

private:
    T _value;
    std::function<void(const T&)> _show;
};

class TextVar : public BoundValue<QString> {
public:
    using BoundValue::BoundValue;
    void bind(QLineEdit* entry);
    // A read-only drop-down: the value is the text of the current entry.
    void bind(QComboBox* combo);
};

class FlagVar : public BoundValue<bool> {
public:
    using BoundValue::BoundValue;
    void bind(QCheckBox* check);
};

}  // namespace zolvane
