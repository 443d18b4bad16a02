#pragma once

namespace zolvane {

// The busy pointer while a handler works. A dialog must never appear under
// it, so the handler lifts it first; whatever is still up is lifted when the
// handler leaves, by return or by exception.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    // Restores the pointer; later calls do nothing.
    void lift() noexcept;

private:
    bool _up = true;
};

}  // namespace zolvane
