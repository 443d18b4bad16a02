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
    explicit BoundValue(T initial = T{}) : value_(std::move(initial)) {}
    BoundValue(const BoundValue&) = delete;
    BoundValue& operator=(const BoundValue&) = delete;

    [[nodiscard]] const T& get() const noexcept { return value_; }

    void set(const T& value)
    {
        value_ = value;
        if (show_) {
            show_(value_);
        }
    }

protected:
    // The widget reports its edits through take(); show pushes a value to it.
    void attach(std::function<void(const T&)> show)
    {
        show_ = std::move(show);
        show_(value_);
    }
    void take(const T& value) { value_ = value; }

private:
    T value_;
    std::function<void(const T&)> show_;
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
