"""The engine's numbers that hosts need, read from the public header.

include/lanthor_f32.h is where they live. Building the package (setup.py,
or CMake for ``cmake --install``) writes them into ``_constants.py`` with
``module_text``; a source tree, which has no such file, reads the header
itself. Nothing here loads the library.
"""

import os
import re

# `#define LANTHOR_<NAME> <integer>`, the form of every such number in the
# header; INT32_MIN is the one name it uses for a value.
_DEFINE = re.compile(r"^#define LANTHOR_([A-Z][A-Z0-9_]*)[ \t]+(-?[0-9]+|INT32_MIN)(?=[ \t/]|$)",
                     re.MULTILINE)
_NAMED_VALUES = {"INT32_MIN": -(2**31)}


def read(path):
    """{NAME: value} for every integer #define LANTHOR_NAME of the header at
    path, in the header's order."""
    with open(path, encoding="utf-8") as header:
        text = header.read()
    return {
        name: _NAMED_VALUES[value] if value in _NAMED_VALUES else int(value)
        for name, value in _DEFINE.findall(text)
    }


def module_text(constants):
    """The source of _constants.py holding these constants."""
    lines = [
        '"""Written from include/lanthor_f32.h when this package was built: the',
        'engine\'s numbers that hosts need. Not to be edited."""',
    ]
    lines += ["%s = %d" % (name, value) for name, value in constants.items()]
    return "\n".join(lines) + "\n"


def source_tree_header(package_dir):
    """Where the header lies when the package is <root>/bindings/python/lanthor_f32."""
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(package_dir))))
    return os.path.join(root, "include", "lanthor_f32.h")
