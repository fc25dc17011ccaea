#!/usr/bin/env python3
"""Node.js's instructions per move choice, by WebAssembly function and by kind.

Reads the code listing of `node --print-wasm-code` (every function Node
compiled, its name and the address of each instruction) and a callgrind
profile of the same run made with --dump-instr=yes, and charges each
instruction's count to the function whose code holds it. Node's JIT code has
no symbols, so callgrind alone cannot name it. See bench/wasm_profile.sh.
"""
import bisect
import collections
import re
import sys

COST_LINE = re.compile(r'^(0x[0-9a-f]+|\+\d+|-\d+|\*)\s+\S+\s+(\d+)')


def instruction_counts(profile):
    """Executions by instruction address, calls' inclusive lines left out."""
    counts = collections.Counter()
    last = 0
    after_calls = False
    with open(profile) as lines:
        for line in lines:
            if line.startswith('calls='):
                after_calls = True
                continue
            m = COST_LINE.match(line)
            if not m:
                continue
            where = m.group(1)
            if where.startswith('0x'):
                last = int(where, 16)
            elif where[0] == '+':
                last += int(where[1:])
            elif where[0] == '-':
                last -= int(where[1:])
            if after_calls:
                after_calls = False
                continue
            counts[last] += int(m.group(2))
    return counts


def listed_code(listing):
    """(address, function name, instruction text) for every listed instruction."""
    name = None
    with open(listing, errors='replace') as lines:
        for line in lines:
            if line.startswith('name: '):
                name = line[6:].strip()
            elif line.startswith('--- End code'):
                name = None
            elif name is not None and line.startswith('0x'):
                fields = line.split(None, 3)
                yield int(fields[0], 16), name, fields[3].strip() if len(fields) > 3 else ''


def kind_of(instruction):
    """A coarse class of one x64 instruction of Node's listing."""
    if re.search(r'\[rbp[-+]0x', instruction):
        return 'stack slot (spill or reload)'
    if 'cmpq rsp,' in instruction:
        return 'stack check'
    if instruction.startswith('leal'):
        return 'lea (a 32-bit address sum)'
    if re.match(r'(REX\.W )?mov[lq] \w+,\w+$', instruction):
        return 'register move'
    if re.match(r'(call|ret|push|pop)', instruction):
        return 'call, return, push, pop'
    if instruction.startswith('j'):
        return 'jump'
    return 'other'


def main():
    if len(sys.argv) != 4:
        sys.exit('usage: wasm_profile.py LISTING PROFILE CALLS')
    listing, profile, calls = sys.argv[1], sys.argv[2], int(sys.argv[3])
    counts = instruction_counts(profile)
    by_function = collections.Counter()
    by_kind = collections.Counter()
    for address, name, instruction in listed_code(listing):
        count = counts.get(address, 0)
        if count:
            by_function[name] += count
            by_kind[kind_of(instruction)] += count
    total = sum(by_function.values())
    print(f'{total // calls:10d}  instructions a move choice in the module\'s code')
    print('# by function')
    for name, count in by_function.most_common(25):
        print(f'{count // calls:10d}  {name[:110]}')
    print('# by kind')
    for kind, count in by_kind.most_common():
        print(f'{count // calls:10d}  {100 * count / total:5.1f}%  {kind}')


if __name__ == '__main__':
    main()
