#!/usr/bin/env python3
"""Independent oracle for the bocal correction solver.

Recomputes the solver's stored results with exact rational arithmetic
(fractions.Fraction) and explicit rounding, without using the machine's
floating-point unit: every wide operation rounds its exact result once to a
53-bit significand, either with an unbounded exponent (the wide value of the
program, whose exponent range reaches far beyond anything 32-bit inputs can
produce) or with the exponent range of binary64 (what plain double arithmetic
would give). Stores round to binary32, ties to even, overflowing to an
infinity. Infinities, signed zeros and the default not-a-number (sign bit set)
follow the IEEE-754 rules with every exception masked.

Run it without arguments (python3 tests/tools/solver_oracle.py). It prints
the worked example (working values to 17 digits and stored bit patterns, to
compare with the published table), then every table whose expected bit
patterns solver_test.cc hard-codes: the degenerate tables, the tables where a
single 53-bit rounding decides a stored result (with what 64-bit
intermediates, binary64 and a few wrong operation orders would store instead),
and the sensitivities near 1e38, in both exponent ranges.
"""

from decimal import Decimal, localcontext
from fractions import Fraction


class Format:
    """A binary floating-point format: significand bits and exponent limits.

    emin/emax of None mean an unbounded exponent range.
    """

    def __init__(self, name, precision, emin, emax):
        self.name = name
        self.precision = precision
        self.emin = emin
        self.emax = emax


WIDE = Format("wide (53 bits, unbounded exponent)", 53, None, None)
BINARY64 = Format("binary64", 53, -1022, 1023)
BINARY32 = Format("binary32", 24, -126, 127)
# What carrying the intermediates with the x87 unit's full 64-bit significand
# would give (the wrong precision control).
EXTENDED64 = Format("64-bit significand, unbounded exponent", 64, None, None)


class Value:
    """A finite number (exact Fraction plus the sign of a zero), an infinity or a NaN."""

    __slots__ = ("kind", "q", "negative")

    def __init__(self, kind, q=Fraction(0), negative=False):
        self.kind = kind  # "finite", "inf" or "nan"
        self.q = q
        self.negative = negative if kind != "finite" or q == 0 else q < 0

    def is_zero(self):
        return self.kind == "finite" and self.q == 0


DEFAULT_NAN = Value("nan", negative=True)


def finite(q, negative_zero=False):
    return Value("finite", Fraction(q), negative_zero)


def infinity(negative):
    return Value("inf", negative=negative)


def floor_log2(a):
    """Largest e with 2**e <= a, for a positive Fraction a."""
    e = a.numerator.bit_length() - a.denominator.bit_length()
    while Fraction(2) ** e > a:
        e -= 1
    while Fraction(2) ** (e + 1) <= a:
        e += 1
    return e


def round_to(fmt, x):
    """Rounds a Value to the format, to nearest with ties to even."""
    if x.kind != "finite" or x.q == 0:
        return x
    magnitude = abs(x.q)
    e = floor_log2(magnitude)
    if fmt.emin is not None and e < fmt.emin:
        e = fmt.emin  # subnormal: the quantum stays that of the smallest normal binade
    quantum = Fraction(2) ** (e - fmt.precision + 1)
    scaled = magnitude / quantum
    n = scaled.numerator // scaled.denominator
    remainder = scaled - n
    if remainder > Fraction(1, 2) or (remainder == Fraction(1, 2) and n % 2 == 1):
        n += 1
    rounded = n * quantum
    if fmt.emax is not None and rounded >= Fraction(2) ** (fmt.emax + 1):
        return infinity(x.negative)
    return Value("finite", -rounded if x.negative else rounded, x.negative)


def first_nan(*operands):
    for v in operands:
        if v.kind == "nan":
            return v
    return None


def add(fmt, x, y):
    nan = first_nan(x, y)
    if nan:
        return nan
    if x.kind == "inf" and y.kind == "inf":
        return x if x.negative == y.negative else DEFAULT_NAN
    if x.kind == "inf":
        return x
    if y.kind == "inf":
        return y
    total = x.q + y.q
    if total == 0:
        # An exact zero sum is +0 under rounding to nearest, unless both addends are -0.
        return finite(0, x.is_zero() and y.is_zero() and x.negative and y.negative)
    return round_to(fmt, finite(total))


def negate(x):
    if x.kind == "finite":
        return Value("finite", -x.q, not x.negative)
    return Value(x.kind, negative=not x.negative)


def sub(fmt, x, y):
    # A not-a-number operand passes through unchanged, sign included.
    nan = first_nan(x, y)
    if nan:
        return nan
    return add(fmt, x, negate(y))


def mul(fmt, x, y):
    nan = first_nan(x, y)
    if nan:
        return nan
    sign = x.negative != y.negative
    if x.kind == "inf" or y.kind == "inf":
        if x.is_zero() or y.is_zero():
            return DEFAULT_NAN
        return infinity(sign)
    if x.q == 0 or y.q == 0:
        return finite(0, sign)
    return round_to(fmt, finite(x.q * y.q))


def div(fmt, x, y):
    nan = first_nan(x, y)
    if nan:
        return nan
    sign = x.negative != y.negative
    if x.kind == "inf":
        return DEFAULT_NAN if y.kind == "inf" else infinity(sign)
    if y.kind == "inf":
        return finite(0, sign)
    if y.q == 0:
        return DEFAULT_NAN if x.q == 0 else infinity(sign)
    if x.q == 0:
        return finite(0, sign)
    return round_to(fmt, finite(x.q / y.q))


def round32(x):
    return round_to(BINARY32, x)


def from_decimal(text):
    """A number as the program reads it: the decimal rounded to binary32."""
    return round32(finite(Fraction(text), text.strip().startswith("-")))


def from_bits32(bits):
    sign = bits >> 31
    exponent = (bits >> 23) & 0xFF
    mantissa = bits & 0x7FFFFF
    if exponent == 0xFF:
        return DEFAULT_NAN if mantissa else infinity(bool(sign))
    if exponent == 0:
        q = Fraction(mantissa, 2 ** 149)
    else:
        q = Fraction(mantissa + 2 ** 23) * Fraction(2) ** (exponent - 150)
    return finite(-q if sign else q, bool(sign))


def bits32(x):
    """The binary32 bit pattern of a value already rounded to binary32."""
    sign = 0x80000000 if x.negative else 0
    if x.kind == "nan":
        return sign | 0x7FC00000
    if x.kind == "inf":
        return sign | 0x7F800000
    magnitude = abs(x.q)
    if magnitude == 0:
        return sign
    e = floor_log2(magnitude)
    if e < -126:
        m = magnitude * Fraction(2) ** 149
        assert m.denominator == 1 and m < 2 ** 23
        return sign | m.numerator
    m = magnitude * Fraction(2) ** (23 - e)
    assert m.denominator == 1 and 2 ** 23 <= m < 2 ** 24 and e <= 127
    return sign | ((e + 127) << 23) | (m.numerator - 2 ** 23)


def show(x, digits=17):
    if x.kind == "nan":
        return "-NaN" if x.negative else "NaN"
    if x.kind == "inf":
        return "-Inf" if x.negative else "Inf"
    if x.q == 0:
        return "-0" if x.negative else "0"
    with localcontext() as ctx:
        ctx.prec = digits
        return str(Decimal(x.q.numerator) / Decimal(x.q.denominator))


def solve(fmt, sdd0, sddL, sdl, dev, d0, dL, l, notes_reversed=False,
          dd0_terms_swapped=False, pred_left_to_right=False):
    """The five stages; every operation rounds to fmt, every store to binary32.

    The three flags compute plausible but wrong variants (notes summed from la2
    back to re1; the dl term of dd0 subtracted before the ddL term; the
    prediction summed left to right, ignoring its grouping), to show
    which stored results each test case pins down.
    """
    A = lambda x, y: add(fmt, x, y)
    S = lambda x, y: sub(fmt, x, y)
    M = lambda x, y: mul(fmt, x, y)
    D = lambda x, y: div(fmt, x, y)
    half = finite(Fraction(1, 2))
    zero = finite(0)
    w = {}

    # accumulate
    a11 = a12 = a13 = a22 = a23 = a33 = zero
    b1 = b2 = b3 = zero  # the stored B1, B2, B3 start at zero
    notes = list(zip(sdd0, sddL, sdl, dev))
    for s, t, c, e in (reversed(notes) if notes_reversed else notes):
        a11 = A(a11, M(s, s))
        a12 = A(a12, M(s, t))
        a13 = A(a13, M(s, c))
        a22 = A(a22, M(t, t))
        a23 = A(a23, M(t, c))
        a33 = A(a33, M(c, c))
        b1 = S(b1, M(M(s, e), half))
        b2 = S(b2, M(M(t, e), half))
        b3 = S(b3, M(M(c, e), half))
    B1, B2, B3 = round32(b1), round32(b2), round32(b3)
    a21, a31, a32 = a12, a13, a23
    w.update(a11=a11, a12=a12, a13=a13, a22=a22, a23=a23, a33=a33, b1=b1, b2=b2, b3=b3)

    # eliminate
    p1 = S(M(a31, a12), M(a32, a11))
    q1 = S(M(a31, a13), M(a33, a11))
    p2 = S(M(a31, a22), M(a32, a21))
    q2 = S(M(a31, a23), M(a33, a21))
    deter_wide = S(M(p2, q1), M(q2, p1))
    deter = round32(deter_wide)
    w.update(p1=p1, q1=q1, p2=p2, q2=q2, deter_wide=deter_wide)
    w.update(p2q1=M(p2, q1), q2p1=M(q2, p1))

    # solve
    r1 = S(M(a31, B1), M(a11, B3))
    r2 = S(M(a31, B2), M(a21, B3))
    dl_dividend = S(M(p2, r1), M(p1, r2))
    dl_quotient = D(dl_dividend, deter)
    dl = round32(dl_quotient)
    ddL_dividend = S(M(q1, r2), M(q2, r1))
    ddL_quotient = D(ddL_dividend, deter)
    ddL = round32(ddL_quotient)
    if dd0_terms_swapped:
        dd0_dividend = S(S(B3, M(a33, dl)), M(a32, ddL))
    else:
        dd0_dividend = S(S(B3, M(a32, ddL)), M(a33, dl))
    dd0_quotient = D(dd0_dividend, a31)
    dd0 = round32(dd0_quotient)
    w.update(r1=r1, r2=r2, dl_dividend=dl_dividend, dl_quotient=dl_quotient,
             ddL_dividend=ddL_dividend, ddL_quotient=ddL_quotient,
             dd0_dividend=dd0_dividend, dd0_quotient=dd0_quotient)

    # applyCorrections
    d0opt = round32(A(dd0, d0))
    dLopt = round32(A(ddL, dL))
    lopt = round32(A(dl, l))

    # predict
    if pred_left_to_right:
        pred = [round32(A(A(A(M(dl, c), M(ddL, t)), M(dd0, s)), e)) for s, t, c, e in notes]
    else:
        pred = [round32(A(A(M(dl, c), M(ddL, t)), A(M(dd0, s), e))) for s, t, c, e in notes]

    stored = [("B1", B1), ("B2", B2), ("B3", B3), ("deter", deter), ("dl", dl),
              ("ddL", ddL), ("dd0", dd0), ("d0opt", d0opt), ("dLopt", dLopt),
              ("lopt", lopt)] + [("pred(%d)" % (i + 1), p) for i, p in enumerate(pred)]
    return stored, w


def report(title, inputs, working_names):
    print("=" * 72)
    print(title)
    for fmt in (WIDE, BINARY64):
        stored, w = solve(fmt, *inputs)
        print("-- %s" % fmt.name)
        for name in working_names:
            print("   %-13s %s" % (name, show(w[name])))
        for name, v in stored:
            print("   %-13s %08X  %s" % (name, bits32(v), show(v, 9)))


def report_alternatives(title, inputs):
    """Prints the stored results and, for each wrong variant, the ones it changes."""
    print("=" * 72)
    print(title)
    for name, row in zip(("sdd0", "sddL", "sdl", "dev"), inputs):
        print("%-5s %s" % (name, " ".join("%08X" % bits32(v) for v in row)))
    stored, _ = solve(WIDE, *inputs)
    print("-- %s" % WIDE.name)
    for name, v in stored:
        print("   %-13s %08X  %s" % (name, bits32(v), show(v, 9)))
    variants = [
        ("binary64", dict(fmt=BINARY64)),
        ("64-bit intermediates", dict(fmt=EXTENDED64)),
        ("notes summed from la2 back to re1", dict(notes_reversed=True)),
        ("dl term of dd0 subtracted first", dict(dd0_terms_swapped=True)),
        ("prediction summed left to right", dict(pred_left_to_right=True)),
    ]
    for label, options in variants:
        fmt = options.pop("fmt", WIDE)
        other, _ = solve(fmt, *inputs, **options)
        changed = ["%s %08X" % (name, bits32(v)) for (name, v), (_, w) in zip(other, stored)
                   if bits32(v) != bits32(w)]
        print("   %-34s %s" % (label + ":", ", ".join(changed) if changed else "same"))


def decimals(texts):
    return [from_decimal(t) for t in texts.split()]


def patterns(words):
    return [from_bits32(b) for b in words]


WORKED_EXAMPLE = (
    decimals("48.5 44.25 39.75 52 45.5 41.25"),
    decimals("6.25 8.5 11.75 5.5 7.75 10.25"),
    decimals("-4.75 -4.5 -4.25 -5.5 -5 -4.5"),
    decimals("-4 11 6.3 -6.9 -1.4 8.6"),
    from_decimal("4.25"), from_decimal("9.5"), from_decimal("120"),
)

def scaled(ks, exponent=124):
    """Sensitivities k × 2^exponent: with k from 5 to 15 and 2^124 ≈ 2.1e37 they
    lie between 1.1e38 and 3.2e38, and every wide operation on them is exact."""
    return [finite(Fraction(k) * Fraction(2) ** exponent) for k in ks]


PRESENT_DIMENSIONS = WORKED_EXAMPLE[4:]

# Sensitivities of the order of 1e38. The products p2 × q1 and q2 × p1 of
# stage 2 exceed 1.8e308 in magnitude, beyond binary64 but well inside the
# wide exponent range.
LARGE_CASES = [
    ("large sensitivities: deter overflows only when stored",
     scaled([15, 14, 13, 12, 11, 10]), scaled([5, 7, 9, 11, 13, 15]),
     scaled([-15, 5, -15, 5, -15, 5]), decimals("-1 1 0.5 -0.5 -0.25 0.75"),
     *PRESENT_DIMENSIONS),
    ("large sensitivities, third row = first - second: deter cancels to zero",
     scaled([15, 14, 13, 12, 11, 10]), scaled([5, 7, 9, 11, 13, 15]),
     scaled([10, 7, 4, 1, -2, -5]), decimals("-1 1 0.5 -0.5 -0.25 0.75"),
     *PRESENT_DIMENSIONS),
]

# The degenerate tables of the solver's edge cases (worked example dimensions).
DEGENERATE_CASES = [
    ("six zero deviations", *WORKED_EXAMPLE[0:3], decimals("0 0 0 0 0 0"),
     *PRESENT_DIMENSIONS),
    ("third row of zeros", *WORKED_EXAMPLE[0:2], decimals("0 0 0 0 0 0"),
     *WORKED_EXAMPLE[3:]),
    ("second row equal to the first", WORKED_EXAMPLE[0], WORKED_EXAMPLE[0],
     *WORKED_EXAMPLE[2:]),
    ("rows 2 2 2, 1 to 6, 1 -1 1", decimals("2 2 2 2 2 2"), decimals("1 2 3 4 5 6"),
     decimals("1 -1 1 -1 1 -1"), *WORKED_EXAMPLE[3:]),
]


def exact(*values):
    return [finite(Fraction(v)) for v in values]


TWO = Fraction(2)

# Tables whose stored results depend on where the wide arithmetic rounds, each
# built so that a tie or a cancellation brings a 53-bit rounding into a stored
# 32-bit result (present dimensions as in the worked example).
ROUNDING_CASES = [
    ("b1 just above a midpoint of two 32-bit reals",
     exact(1 + TWO ** -12, TWO ** -27, TWO ** -27, TWO ** -27, 1, -1),
     exact(0, 0, 0, 0, 1, 1),
     exact(1, 0, 0, 0, 0, 1),
     exact(1 + TWO ** -12, TWO ** -27, TWO ** -27, TWO ** -27, 0, 0),
     *PRESENT_DIMENSIONS),
    ("dev(1) half a 53-bit unit of dd0 x sdd0(1)",
     exact(3, -2, -3, -3, 4, 0), exact(0, 1, -1, -2, 4, -3), exact(-3, 2, -1, 1, 0, 1),
     exact(TWO ** -50, 4, 5, 3, -4, Fraction(-1351, 32)),
     *PRESENT_DIMENSIONS),
    ("a31 tiny: dd0 is what is left of its cancelling terms",
     exact(3 * TWO ** -26, 0, 3 * TWO ** -30, -3, -TWO ** -24, 0),
     exact(3, 0, 3, -3, 2, 1),
     exact(0, -4, 3 * TWO ** -30, 3 * TWO ** -30, 0, -TWO ** -26),
     exact(1, -8, 8, -8, -3, -3),
     *PRESENT_DIMENSIONS),
]


def main():
    print("deviations as stored:", " ".join("%08X" % bits32(v) for v in WORKED_EXAMPLE[3]))
    report("worked example", WORKED_EXAMPLE,
           ["a11", "a12", "a13", "a22", "a23", "a33", "b1", "b2", "b3", "p1", "q1",
            "p2", "q2", "deter_wide", "r1", "r2", "dl_dividend", "dl_quotient",
            "ddL_dividend", "ddL_quotient", "dd0_dividend", "dd0_quotient"])
    report_alternatives("worked example: which variants it detects", WORKED_EXAMPLE)
    # Cross-check of the model itself: with 32-bit intermediates the worked
    # example's deter and dl change (to 152873568 and -3.81912255).
    stored, _ = solve(BINARY32, *WORKED_EXAMPLE)
    print("32-bit intermediates: deter %s, dl %s" % (show(stored[3][1], 9), show(stored[4][1], 9)))
    for title, *inputs in DEGENERATE_CASES:
        report(title, inputs, ["a13", "a23", "a33", "p1", "q1", "p2", "q2"])
    for title, *inputs in ROUNDING_CASES:
        report_alternatives(title, inputs)
    for title, *inputs in LARGE_CASES:
        for name, row in zip(("sdd0", "sddL", "sdl", "dev"), inputs):
            print("%-5s %s" % (name, " ".join("%08X" % bits32(v) for v in row)))
        report(title, inputs,
               ["a11", "a13", "p1", "q1", "p2", "q2", "p2q1", "q2p1", "deter_wide",
                "dl_dividend", "ddL_dividend", "dd0_dividend"])


if __name__ == "__main__":
    main()
