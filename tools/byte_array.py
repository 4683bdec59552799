"""Writes bytes as a C++ array definition, the form every generated resource source uses."""


def write_byte_array(f, name, data, per_line):
    """Writes `const unsigned char name[] = {...};`, per_line bytes a line, each followed by a comma."""
    f.write(f"const unsigned char {name}[] = {{")
    for i in range(0, len(data), per_line):
        f.write("\n    " + "".join(f"{b}," for b in data[i:i + per_line]))
    f.write("\n};\n")
