// The real arithmetic: every operation on the extended intermediate,
// rounded once to a 64-bit significand, nearest even; faults recorded in
// fault_number (first fault wins) and raised later at a check point.
//
// Two paths give bit-identical results and fault numbers:
//  - software: namespace soft (soft_extended.h), integer code only;
//  - coprocessor: the x87 unit, one instruction each (x87_arithmetic.h), where
//    long double is the 80-bit format.
#pragma once
#include <bit>
#include <cstdint>

#include "divisor_table/real/exception_flags.h"
#include "divisor_table/real/extended.h"
#include "divisor_table/real/soft_extended.h"
#include "divisor_table/real/x87_arithmetic.h"

namespace xtaldiv {

enum class ArithmeticPath { software, coprocessor };

// True where long double is the x87 80-bit format and the x87 path is built.
bool coprocessor_present();
ArithmeticPath default_arithmetic_path();

enum class Comparison { less, equal, greater, unordered };

// Which operation met the exception: decides the run-time error number.
enum class Operation { add, subtract, multiply, divide, round_to_integer, store_single, store_int16 };

// The run-time error number of a fault: by its exception and the operation
// that met it.
std::uint16_t fault_error_number(Operation op, ExceptionFlags flags, Extended a, Extended b);

// One path's operations (soft_extended.h or x87_arithmetic.h), each
// reporting the exceptions it met in its flags. The path is chosen once:
// Arithmetic keeps the table and calls through it.
struct PathOperations {
    Extended (*add)(Extended, Extended, ExceptionFlags&);
    Extended (*subtract)(Extended, Extended, ExceptionFlags&);
    Extended (*multiply)(Extended, Extended, ExceptionFlags&);
    Extended (*divide)(Extended, Extended, ExceptionFlags&);
    Extended (*round_to_integer)(Extended, ExceptionFlags&);
    std::uint32_t (*store_single)(Extended, ExceptionFlags&);
    std::int16_t (*store_int16)(Extended, ExceptionFlags&);
    void (*reset)();  // the settings of Arithmetic::reset, flags clear
};

// The operations of `path`; the software ones where the coprocessor is absent.
const PathOperations& path_operations(ArithmeticPath path);

class Arithmetic {
public:
    explicit Arithmetic(ArithmeticPath path = default_arithmetic_path());

    ArithmeticPath path() const { return path_; }

    // Exact loads (inline: with a constant operand they fold to a constant).
    static constexpr Extended load_single(std::uint32_t bits);
    static constexpr Extended load_int16(std::int16_t value);
    static constexpr Extended load_uint64(std::uint64_t value);
    // A chain's operands (see store_single_of): the exact loads here, and
    // each path's unchecked object loads them its own way.
    static constexpr SingleOperand single_operand(std::uint32_t bits) { return {bits, load_single(bits)}; }
    static constexpr Extended single(const SingleOperand& operand) { return operand.value; }
    static constexpr Extended int16(std::int16_t value) { return load_int16(value); }

    // Rounded once to 64 bits, nearest even. A fault records its number and
    // delivers `indefinite`.
    Extended add(Extended a, Extended b) { return binary(ops_->add, Operation::add, a, b); }
    Extended subtract(Extended a, Extended b) { return binary(ops_->subtract, Operation::subtract, a, b); }
    Extended multiply(Extended a, Extended b) { return binary(ops_->multiply, Operation::multiply, a, b); }
    Extended divide(Extended a, Extended b) { return binary(ops_->divide, Operation::divide, a, b); }
    // To an integral value, ties to even (the x87 FRNDINT).
    Extended round_to_integer(Extended a) {
        ExceptionFlags f;
        const Extended r = ops_->round_to_integer(a, f);
        return finish(Operation::round_to_integer, f, a, Extended{}, r, indefinite);
    }

    // Stores. On a fault: the number is recorded and the result is 0x7FC00000
    // (Single) or -32768 (int16), as the x87 stores them.
    std::uint32_t store_single(Extended a) {
        ExceptionFlags f;
        const std::uint32_t r = ops_->store_single(a, f);
        return finish<std::uint32_t>(Operation::store_single, f, a, Extended{}, r, 0x7FC00000u);
    }
    std::int16_t store_int16(Extended a) {
        ExceptionFlags f;
        const std::int16_t r = ops_->store_int16(a, f);
        return finish<std::int16_t>(Operation::store_int16, f, a, Extended{}, r, std::int16_t{-32768});
    }

    // store_single(steps(arithmetic)) and store_int16(...) for `steps`, a
    // chain of add, subtract, multiply and divide on the object it is given.
    // The chain runs on the path's unchecked operations: on the x87 its
    // fault flags are sticky, so the store's look at the status word sees
    // them all; in software they are gathered. When the look finds one, the
    // chain and the store run again here, checked operation by operation, so
    // that the first fault's number and every result are exactly those of
    // the checked operations.
    template <typename Steps>
    std::uint32_t store_single_of(Steps steps) {
        return store_chain<std::uint32_t>(steps);
    }
    template <typename Steps>
    std::int16_t store_int16_of(Steps steps) {
        return store_chain<std::int16_t>(steps);
    }
    // The chain's own result, checked the same way (steps(arithmetic)).
    template <typename Steps>
    Extended value_of(Steps steps) {
        return store_chain<Extended>(steps);
    }
    // store_single_of in two halves, for a chain run ahead of its place:
    // the unchecked chain and its store with the look (true, and the bits,
    // when it finds no fault; else false, with nothing recorded and the
    // flags cleared), and, where the chain's place is and the look found a
    // fault, its checked replay (store_single(steps(arithmetic))).
    template <typename Steps>
    bool store_single_ahead(Steps steps, std::uint32_t& bits) {
        return unchecked_store(steps, bits);
    }
    template <typename Steps>
    std::uint32_t store_single_checked(Steps steps) {
        return store_single(steps(*this));
    }

    // Exact; no rounding, no fault.
    static Comparison compare(Extended a, Extended b);
    // Two Singles compared as compare(load_single(a), load_single(b)) does,
    // straight from their bit patterns.
    static constexpr Comparison compare_single(std::uint32_t a, std::uint32_t b);

    // 0 when no fault is pending, else the run-time error number of the first
    // fault since it was last cleared.
    std::uint16_t fault_number() const { return fault_number_; }
    // Hands the pending fault over and clears it, as a run-time error is raised.
    std::uint16_t take_fault() {
        const std::uint16_t n = fault_number_;
        fault_number_ = 0;
        return n;
    }

    // Empties the intermediate state, clears the exception flags and
    // establishes the settings (full precision, nearest even, invalid,
    // division by zero and overflow unmasked). Leaves fault_number alone.
    void reset() { ops_->reset(); }

    // While a Masked scope lives, every exception is masked: operations give
    // the IEEE masked responses and record nothing. On leaving, masking is as
    // it was before. No exception flag is left set (each path's operations
    // leave none behind) and the settings never change, so nothing else
    // needs restoring.
    class Masked {
    public:
        explicit Masked(Arithmetic& arithmetic) : arithmetic_(arithmetic), was_(arithmetic.masked_) {
            arithmetic_.masked_ = true;
        }
        ~Masked() { arithmetic_.masked_ = was_; }
        Masked(const Masked&) = delete;
        Masked& operator=(const Masked&) = delete;

    private:
        Arithmetic& arithmetic_;
        bool was_;
    };

private:
    Extended binary(Extended (*op)(Extended, Extended, ExceptionFlags&), Operation which, Extended a, Extended b) {
        ExceptionFlags f;
        const Extended r = op(a, b, f);
        return finish(which, f, a, b, r, indefinite);
    }
    template <typename Result>
    Result finish(Operation op, ExceptionFlags flags, Extended a, Extended b, Result value, Result on_fault) {
        if (!flags.any() || masked_) return value;
        record_fault(op, flags, a, b);
        return on_fault;
    }
    void record_fault(Operation op, ExceptionFlags flags, Extended a, Extended b);
    // store_single_of, store_int16_of and value_of.
    template <typename Result, typename Steps>
    Result store_chain(Steps steps);
    // The chain on the path's unchecked operations and its store with one
    // look: true, and the value stored, when the look finds no fault.
    template <typename Result, typename Steps>
    bool unchecked_store(Steps steps, Result& value);
    // The store that ends a software chain, which adds its flags to the
    // chain's: true, and the value stored, when neither the chain nor the
    // store met a fault (inline: the store of a normal value is a few steps;
    // the chain's flags by reference, not copied for the store's).
    static bool soft_stored(Extended value, ExceptionFlags& flags, std::uint32_t& bits) {
        bits = soft::store_single(value, flags);
        return !flags.any();
    }
    static bool soft_stored(Extended value, ExceptionFlags& flags, std::int16_t& value_stored) {
        value_stored = soft::store_int16(value, flags);
        return !flags.any();
    }
    void checked_store(Extended value, std::uint32_t& bits) { bits = store_single(value); }
    void checked_store(Extended value, std::int16_t& value_stored) { value_stored = store_int16(value); }
    // value_of's: the chain's value is kept as it is.
    static bool soft_stored(Extended value, const ExceptionFlags& flags, Extended& value_kept) {
        value_kept = value;
        return !flags.any();
    }
    static void checked_store(Extended value, Extended& value_kept) { value_kept = value; }

    ArithmeticPath path_;
    const PathOperations* ops_;
    bool masked_ = false;
    std::uint16_t fault_number_ = 0;
};

inline Extended soft::Unchecked::int16(std::int16_t value) { return Arithmetic::load_int16(value); }

template <typename Result, typename Steps>
Result Arithmetic::store_chain(Steps steps) {
    Result value{};
    if (unchecked_store(steps, value)) return value;
    checked_store(steps(*this), value);
    return value;
}

template <typename Result, typename Steps>
bool Arithmetic::unchecked_store(Steps steps, Result& value) {
#if defined(XTALDIV_HAVE_X87)
    if (path_ == ArithmeticPath::coprocessor) {
        x87::Unchecked unchecked;
        return x87::stored(steps(unchecked), value);
    }
#endif
    soft::Unchecked unchecked;
    const Extended chained = steps(unchecked);
    return soft_stored(chained, unchecked.flags, value);
}

constexpr Extended Arithmetic::load_single(std::uint32_t bits) {
    const bool negative = (bits >> 31) != 0;
    const int exp = static_cast<int>((bits >> 23) & 0xFF);
    const std::uint64_t frac = bits & 0x7FFFFF;
    if (exp == 0xFF) {
        // Infinity or NaN: NaNs come back quiet, as the x87 loads them.
        const std::uint64_t sig = 0x8000000000000000ULL | (frac << 40) | (frac ? 0x4000000000000000ULL : 0);
        return Extended::make(negative, Extended::max_exp, sig);
    }
    if (exp == 0) {
        if (frac == 0) return Extended::make(negative, 0, 0);
        // Denormal Single: normalised (always representable in the extended range).
        const int shift = std::countl_zero(frac << 40);
        return Extended::make(negative, 1 - 127 + Extended::bias - shift, frac << (40 + shift));
    }
    return Extended::make(negative, exp - 127 + Extended::bias, 0x8000000000000000ULL | (frac << 40));
}

constexpr Extended Arithmetic::load_uint64(std::uint64_t value) {
    if (value == 0) return {};
    const int shift = std::countl_zero(value);
    return Extended::make(false, 63 - shift + Extended::bias, value << shift);
}

constexpr Extended Arithmetic::load_int16(std::int16_t value) {
    const bool negative = value < 0;
    const std::uint64_t magnitude =
        negative ? static_cast<std::uint64_t>(-static_cast<int>(value)) : static_cast<std::uint64_t>(value);
    return load_uint64(magnitude).with_sign(negative && magnitude != 0);
}

constexpr Comparison Arithmetic::compare_single(std::uint32_t a, std::uint32_t b) {
    const std::uint32_t magnitude_a = a & 0x7FFFFFFFu, magnitude_b = b & 0x7FFFFFFFu;
    if (magnitude_a > 0x7F800000u || magnitude_b > 0x7F800000u) return Comparison::unordered;
    // Sign and magnitude as one signed number: its order is the value order,
    // and both zeros are 0.
    const auto key = [](std::uint32_t bits, std::uint32_t magnitude) {
        return (bits >> 31) != 0 ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    };
    const std::int64_t ka = key(a, magnitude_a), kb = key(b, magnitude_b);
    if (ka == kb) return Comparison::equal;
    return ka < kb ? Comparison::less : Comparison::greater;
}

}  // namespace xtaldiv
