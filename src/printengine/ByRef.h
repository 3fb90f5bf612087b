#pragma once
// An argument that a member may normalise and write back into the caller's
// variable. Binds to a variable of the exact type (written back) or takes a
// value (a literal, an expression) that is only read.
//   void f(ByRef<std::int16_t> width);  f(w) writes w back; f(0) does not.
namespace kem {

template <class T>
class ByRef {
public:
    ByRef(T& var) : p_(&var) {}              // NOLINT(google-explicit-constructor)
    ByRef(const T& value) : own_(value), p_(&own_) {} // NOLINT(google-explicit-constructor)
    ByRef(const ByRef&) = delete;
    ByRef& operator=(const ByRef&) = delete;

    T& get() { return *p_; }
    const T& get() const { return *p_; }
    operator const T&() const { return *p_; } // NOLINT(google-explicit-constructor)
    ByRef& operator=(const T& v) {
        *p_ = v;
        return *this;
    }

private:
    T own_{};
    T* p_;
};

} // namespace kem
