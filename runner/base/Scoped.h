// Save-and-restore of one variable for the life of a scope: the variable takes
// a new value now and gets its old one back when the scope ends, unwinding
// included.
#pragma once

template <typename T>
class ScopedAssign {
public:
    ScopedAssign(T& target, T value) : m_target(target), m_saved(target) { m_target = value; }
    ~ScopedAssign() { m_target = m_saved; }
    ScopedAssign(const ScopedAssign&) = delete;
    ScopedAssign& operator=(const ScopedAssign&) = delete;

private:
    T& m_target;
    T m_saved;
};

// The type comes from the variable alone, so a literal such as nullptr or 0 can
// stand as the new value.
template <typename T, typename U>
ScopedAssign(T&, U) -> ScopedAssign<T>;
