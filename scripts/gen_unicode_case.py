#!/usr/bin/env python3
"""Writes base/unicode_case_table.h from the Unicode Character Database.

    gen_unicode_case.py [UCD folder] [output file]
    gen_unicode_case.py --mapping [UCD folder] [output file]
    gen_unicode_case.py --digits [UCD folder] [output file]

The second form writes base/unicode_case_map_table.h: the full lower, upper
and title case mappings (SpecialCasing.txt's unconditional entries over
UnicodeData.txt), and what the case mode needs to know of each code point:
letter, digit, Cased and Case_Ignorable (DerivedCoreProperties.txt).

The third form writes base/unicode_digit_table.h: the decimal digits (general
category Nd) as the first code point of each run of ten. Generation fails if
the database ever breaks that shape, since the lookup relies on it.

The folder defaults to /usr/share/unicode (Debian's unicode-data), the output
to standard output. The same database always gives the same bytes, so a test
can regenerate the table and compare it with the committed one.

Two mappings are kept for every code point: the simple lower case
(UnicodeData.txt, field 13) and the full upper case of that lower case
(SpecialCasing.txt where it has an unconditional entry, else UnicodeData.txt,
field 12). Conditional and language-specific entries are left out: names must
compare the same whatever the user's language.
"""

import os
import sys

MAX_CODE_POINT = 0x10FFFF
BLOCK_BITS = 5
BLOCK_SIZE = 1 << BLOCK_BITS


def unicode_data_records(path):
    """Each record of UnicodeData.txt: its code point and its fields."""
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split(";")
            if len(fields) < 15:
                continue
            yield int(fields[0], 16), fields


def read_unicode_data(path):
    simple_lower = {}
    simple_upper = {}
    for cp, fields in unicode_data_records(path):
        if fields[12]:
            simple_upper[cp] = int(fields[12], 16)
        if fields[13]:
            simple_lower[cp] = int(fields[13], 16)
    return simple_lower, simple_upper


def read_special_upper(path):
    version = None
    special = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            if version is None and line.startswith("# SpecialCasing-"):
                version = line[2:].strip()
            data = line.split("#", 1)[0].strip()
            if not data:
                continue
            fields = [field.strip() for field in data.split(";")]
            # code; lower; title; upper; (condition list;)
            if len(fields) > 4 and fields[4]:
                continue
            special[int(fields[0], 16)] = tuple(int(x, 16) for x in fields[3].split())
    return version, special


def build(ucd):
    simple_lower, simple_upper = read_unicode_data(os.path.join(ucd, "UnicodeData.txt"))
    version, special_upper = read_special_upper(os.path.join(ucd, "SpecialCasing.txt"))

    def full_upper(cp):
        if cp in special_upper:
            return special_upper[cp]
        return (simple_upper.get(cp, cp),)

    # A record per distinct way of mapping, relative to the code point, so
    # that whole runs of letters share one record.
    sequences = [()]  # index 0: the key is one code point
    sequence_index = {(): 0}
    records = [(0, 0, 0)]  # index 0: no case at all
    record_index = {(0, 0, 0): 0}
    per_code_point = []
    for cp in range(MAX_CODE_POINT + 1):
        lower = simple_lower.get(cp, cp)
        key = full_upper(lower)
        if len(key) == 1:
            record = (lower - cp, key[0] - cp, 0)
        else:
            if key not in sequence_index:
                sequence_index[key] = len(sequences)
                sequences.append(key)
            record = (lower - cp, 0, sequence_index[key])
        if record not in record_index:
            record_index[record] = len(records)
            records.append(record)
        per_code_point.append(record_index[record])

    blocks, stage1 = two_stage(per_code_point)
    return version, sequences, records, blocks, stage1


def two_stage(per_code_point):
    """Splits one record number per code point into blocks of BLOCK_SIZE, each
    stored once, and the block of each stretch of code points."""
    blocks = []
    block_index = {}
    stage1 = []
    for start in range(0, MAX_CODE_POINT + 1, BLOCK_SIZE):
        block = tuple(per_code_point[start:start + BLOCK_SIZE])
        if block not in block_index:
            block_index[block] = len(blocks)
            blocks.append(block)
        stage1.append(block_index[block])
    # Past the last block that says anything every code point is record 0
    # ("no case"); the lookup answers that without a table.
    empty = block_index.get((0,) * BLOCK_SIZE)
    while stage1 and stage1[-1] == empty:
        stage1.pop()
    return blocks, stage1


def c_array(values, per_line):
    lines = []
    for i in range(0, len(values), per_line):
        lines.append("    " + ", ".join(values[i:i + per_line]) + ",")
    return "\n".join(lines)


def type_for(largest):
    return "std::uint8_t" if largest < 0x100 else "std::uint16_t"


def render_sequences(out, sequences, longest):
    """The mappings of more than one code point, each padded to `longest`."""
    out.append("struct Sequence {")
    out.append("    std::uint8_t size;")
    out.append(f"    char32_t code_points[{longest}];")
    out.append("};")
    out.append("")
    out.append(f"inline constexpr Sequence sequences[{len(sequences)}] = {{")
    seq_values = []
    for s in sequences:
        padded = list(s) + [0] * (longest - len(s))
        seq_values.append("{" + f"{len(s)}, {{" + ", ".join(f"0x{c:04X}" for c in padded) + "}}")
    out.append(c_array(seq_values, 3))
    out.append("};")


def render_stages(out, records, blocks, stage1):
    """The two stages that lead from a code point to its record."""
    out.append(f"// Code point >> block_bits: the block that holds its record numbers.")
    out.append(f"inline constexpr {type_for(len(blocks) - 1)} stage1[{len(stage1)}] = {{")
    out.append(c_array([str(v) for v in stage1], 24))
    out.append("};")
    out.append("")
    out.append(f"// The record number of each code point, block by block.")
    out.append(f"inline constexpr {type_for(len(records) - 1)} stage2[{len(blocks) * BLOCK_SIZE}] = {{")
    out.append(c_array([str(v) for block in blocks for v in block], 24))
    out.append("};")


def render_tail(out, sequences, longest, records, per_line, blocks, stage1, namespace):
    """What both case tables end with: the sequences, the records, the two
    stages and the namespace's end; the whole text."""
    render_sequences(out, sequences, longest)
    out.append("")
    out.append(f"inline constexpr Record records[{len(records)}] = {{")
    out.append(c_array(["{" + ", ".join(str(v) for v in r) + "}" for r in records], per_line))
    out.append("};")
    out.append("")
    render_stages(out, records, blocks, stage1)
    out.append("")
    out.append(f"}}  // namespace zolvane::base::{namespace}")
    out.append("")
    return "\n".join(out)


def render(version, sequences, records, blocks, stage1):
    longest = max(len(s) for s in sequences)
    out = []
    out.append("// Generated by scripts/gen_unicode_case.py from UnicodeData.txt and")
    out.append(f"// {version}. Do not edit; run the generator again.")
    out.append("#pragma once")
    out.append("")
    out.append("#include <cstdint>")
    out.append("")
    out.append("namespace zolvane::base::case_table {")
    out.append("")
    out.append(f"inline constexpr unsigned block_bits = {BLOCK_BITS};")
    out.append("// Code points from here on have no case.")
    out.append(f"inline constexpr char32_t table_end = 0x{len(stage1) << BLOCK_BITS:X};")
    out.append(f"inline constexpr unsigned longest_key = {longest};")
    out.append("")
    out.append("// A code point's simple lower case is the code point plus lower_delta. Its key")
    out.append("// (the full upper case of that) is the code point plus key_delta when sequence")
    out.append("// is 0, else the code points of sequences[sequence].")
    out.append("struct Record {")
    out.append("    std::int32_t lower_delta;")
    out.append("    std::int32_t key_delta;")
    out.append("    std::uint8_t sequence;")
    out.append("};")
    out.append("")
    return render_tail(out, sequences, longest, records, 6, blocks, stage1, "case_table")


LETTER = 1
DIGIT = 2
CASED = 4
CASE_IGNORABLE = 8


def read_mapping_data(path):
    simple = ({}, {}, {})  # lower, upper, title
    flags = {}
    ranges = {}
    for cp, fields in unicode_data_records(path):
        category = fields[2]
        flag = 0
        # Marks belong to the letter they sit on: "e" and a combining
        # accent stay one word.
        if category[0] in "LM":
            flag |= LETTER
        elif category[0] == "N":
            flag |= DIGIT
        if fields[1].endswith(", First>"):
            ranges[fields[1][1:-8]] = (cp, flag)
            continue
        if fields[1].endswith(", Last>"):
            first, first_flag = ranges[fields[1][1:-7]]
            for c in range(first, cp + 1):
                flags[c] = first_flag
            continue
        if flag:
            flags[cp] = flag
        for mapping, field in zip(simple, (13, 12, 14)):
            if fields[field]:
                mapping[cp] = int(fields[field], 16)
    return simple, flags


def read_special_all(path):
    special = ({}, {}, {})
    with open(path, encoding="utf-8") as f:
        for line in f:
            data = line.split("#", 1)[0].strip()
            if not data:
                continue
            fields = [field.strip() for field in data.split(";")]
            # code; lower; title; upper; (condition list;)
            if len(fields) > 4 and fields[4]:
                continue
            cp = int(fields[0], 16)
            for mapping, field in zip(special, (1, 3, 2)):
                mapping[cp] = tuple(int(x, 16) for x in fields[field].split())
    return special


def read_properties(path, flags):
    wanted = {"Cased": CASED, "Case_Ignorable": CASE_IGNORABLE}
    with open(path, encoding="utf-8") as f:
        for line in f:
            data = line.split("#", 1)[0].strip()
            if not data:
                continue
            fields = [field.strip() for field in data.split(";")]
            if len(fields) < 2 or fields[1] not in wanted:
                continue
            first, _, last = fields[0].partition("..")
            for c in range(int(first, 16), int(last or first, 16) + 1):
                flags[c] = flags.get(c, 0) | wanted[fields[1]]


def build_mapping(ucd):
    simple, flags = read_mapping_data(os.path.join(ucd, "UnicodeData.txt"))
    version, _ = read_special_upper(os.path.join(ucd, "SpecialCasing.txt"))
    special = read_special_all(os.path.join(ucd, "SpecialCasing.txt"))
    read_properties(os.path.join(ucd, "DerivedCoreProperties.txt"), flags)

    sequences = [()]
    sequence_index = {(): 0}
    records = [(0, 0, 0, 0, 0, 0, 0)]
    record_index = {records[0]: 0}
    per_code_point = []

    def part(cp, kind):
        if cp in special[kind]:
            mapped = special[kind][cp]
        else:
            mapped = (simple[kind].get(cp, cp),)
        if len(mapped) == 1:
            return (mapped[0] - cp, 0)
        if mapped not in sequence_index:
            sequence_index[mapped] = len(sequences)
            sequences.append(mapped)
        return (0, sequence_index[mapped])

    for cp in range(MAX_CODE_POINT + 1):
        record = part(cp, 0) + part(cp, 1) + part(cp, 2) + (flags.get(cp, 0),)
        if record not in record_index:
            record_index[record] = len(records)
            records.append(record)
        per_code_point.append(record_index[record])

    blocks, stage1 = two_stage(per_code_point)
    return version, sequences, records, blocks, stage1


def render_mapping(version, sequences, records, blocks, stage1):
    longest = max(len(s) for s in sequences)
    out = []
    out.append("// Generated by scripts/gen_unicode_case.py --mapping from UnicodeData.txt,")
    out.append(f"// {version} and DerivedCoreProperties.txt. Do not edit; run the")
    out.append("// generator again.")
    out.append("#pragma once")
    out.append("")
    out.append("#include <cstdint>")
    out.append("")
    out.append("namespace zolvane::base::case_map_table {")
    out.append("")
    out.append(f"inline constexpr unsigned block_bits = {BLOCK_BITS};")
    out.append("// Code points from here on map to themselves and have no flags.")
    out.append(f"inline constexpr char32_t table_end = 0x{len(stage1) << BLOCK_BITS:X};")
    out.append(f"inline constexpr unsigned longest_mapping = {longest};")
    out.append("")
    out.append(f"inline constexpr std::uint8_t letter = {LETTER};")
    out.append(f"inline constexpr std::uint8_t digit = {DIGIT};")
    out.append(f"inline constexpr std::uint8_t cased = {CASED};")
    out.append(f"inline constexpr std::uint8_t case_ignorable = {CASE_IGNORABLE};")
    out.append("")
    out.append("// Each mapping (lower, upper, title) is the code point plus its delta when")
    out.append("// its sequence is 0, else the code points of sequences[sequence].")
    out.append("struct Record {")
    out.append("    std::int32_t lower_delta;")
    out.append("    std::uint8_t lower_sequence;")
    out.append("    std::int32_t upper_delta;")
    out.append("    std::uint8_t upper_sequence;")
    out.append("    std::int32_t title_delta;")
    out.append("    std::uint8_t title_sequence;")
    out.append("    std::uint8_t flags;")
    out.append("};")
    out.append("")
    return render_tail(out, sequences, longest, records, 4, blocks, stage1, "case_map_table")


DIGITS_PER_RUN = 10


def build_digits(ucd):
    """The zero of every run of decimal digits. Each Nd code point must have a
    decimal digit value, nothing else may have one, and the digits must come
    as ten consecutive code points valued 0 to 9."""
    values = {}
    for cp, fields in unicode_data_records(os.path.join(ucd, "UnicodeData.txt")):
        is_nd = fields[2] == "Nd"
        if is_nd and fields[1].endswith((", First>", ", Last>")):
            raise ValueError(f"U+{cp:04X}: a range of decimal digits")
        if is_nd != bool(fields[6]):
            raise ValueError(f"U+{cp:04X}: category {fields[2]} with decimal digit value '{fields[6]}'")
        if is_nd:
            values[cp] = int(fields[6])
    zeros = []
    for cp in sorted(values):
        if values[cp] == 0:
            zeros.append(cp)
        elif not zeros or cp != zeros[-1] + values[cp] or values[cp] >= DIGITS_PER_RUN:
            raise ValueError(f"U+{cp:04X}: digit {values[cp]} outside a run of ten from its zero")
    for zero in zeros:
        if any(values.get(zero + i) != i for i in range(DIGITS_PER_RUN)):
            raise ValueError(f"U+{zero:04X}: a run of decimal digits shorter than ten")
    return zeros


def render_digits(zeros):
    out = []
    out.append("// Generated by scripts/gen_unicode_case.py --digits from UnicodeData.txt.")
    out.append("// Do not edit; run the generator again.")
    out.append("#pragma once")
    out.append("")
    out.append("namespace zolvane::base::digit_table {")
    out.append("")
    out.append(f"inline constexpr char32_t digits_per_run = {DIGITS_PER_RUN};")
    out.append("")
    out.append("// The decimal digits (general category Nd) come in runs of ten consecutive")
    out.append("// code points valued 0 to 9: the digit zero of each run, in ascending order.")
    out.append(f"inline constexpr char32_t zeros[{len(zeros)}] = {{")
    out.append(c_array([f"0x{z:04X}" for z in zeros], 8))
    out.append("};")
    out.append("")
    out.append("}  // namespace zolvane::base::digit_table")
    out.append("")
    return "\n".join(out)


def main(argv):
    mode = argv[1] if len(argv) > 1 and argv[1] in ("--mapping", "--digits") else None
    if mode:
        argv = argv[:1] + argv[2:]
    ucd = argv[1] if len(argv) > 1 else "/usr/share/unicode"
    if mode == "--mapping":
        text = render_mapping(*build_mapping(ucd))
    elif mode == "--digits":
        try:
            text = render_digits(build_digits(ucd))
        except ValueError as failure:
            sys.stderr.write(f"gen_unicode_case.py: {failure}\n")
            return 1
    else:
        text = render(*build(ucd))
    if len(argv) > 2:
        with open(argv[2], "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
    else:
        sys.stdout.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
