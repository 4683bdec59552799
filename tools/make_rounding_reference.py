#!/usr/bin/env python3
"""Writes the reference table for rounding money to cents: one line per amount,
"<amount> <mode 0 cents> <mode 1 cents>", gzip-compressed.

The amount is written as the shortest text that reads back as the same double. It is
scaled by 100,000 in binary floating point, as the engine does; from there the
two roundings (to whole 1/100,000 units, then to cents) are made exactly with Python's
decimal module: halves to even in mode 0, halves toward plus infinity in mode 1.

  make_rounding_reference.py [--rows N] [--seed S] OUTPUT.gz
"""
import argparse
import decimal
import gzip
import random

D = decimal.Decimal


def cents(amount, halves_up):
    y = D(amount * 100000.0)  # the binary product, held exactly
    if halves_up:
        units = (y + D("0.5")).to_integral_value(rounding=decimal.ROUND_FLOOR)
        return (units / 1000 + D("0.5")).to_integral_value(rounding=decimal.ROUND_FLOOR)
    units = y.to_integral_value(rounding=decimal.ROUND_HALF_EVEN)
    return (units / 1000).to_integral_value(rounding=decimal.ROUND_HALF_EVEN)


def amounts(rows, rng):
    for i in range(rows):
        kind = i % 4
        sign = -1 if rng.random() < 0.5 else 1
        if kind == 0:  # typed amounts with up to 7 decimals
            places = rng.randint(0, 7)
            yield sign * float(D(rng.randint(0, 10**(9 + places))).scaleb(-places))
        elif kind == 1:  # exact and near halves of a cent
            base = rng.randint(0, 10**9)
            yield sign * float(D(base * 10 + 5).scaleb(-3) + D(rng.choice([0, 0, 1, -1])).scaleb(-7))
        elif kind == 2:  # computed amounts: price x quantity, rate conversions
            yield sign * (rng.randint(1, 10**6) / 10**4) * (rng.randint(1, 10**4) / 10**2)
        else:
            yield sign * rng.uniform(0, 10**rng.randint(0, 9)) / rng.uniform(0.3, 3.0)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rows", type=int, default=20000)
    parser.add_argument("--seed", type=int, default=6185)
    parser.add_argument("output")
    args = parser.parse_args()
    decimal.getcontext().prec = 60
    rng = random.Random(args.seed)
    with gzip.GzipFile(args.output, "wb", mtime=0) as out:
        for x in amounts(args.rows, rng):
            out.write(f"{x!r} {cents(x, False)} {cents(x, True)}\n".encode())


if __name__ == "__main__":
    main()
