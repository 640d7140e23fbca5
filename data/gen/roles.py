"""Reads the table of roles: the rows the game's rules give a part of their own.

data/roles/*.tsv hold one role a line, tab-separated: table, ids, role, value, reason.
- table: the data table the row belongs to (items, monsters, objects, quests, recipes,
  runewords, strings, achievement ...).
- ids: one id, a range "420-433", a stepped range "206-228/2" (every second id) or a list of
  those separated by commas ("157,160,163").
- role: a field of the row or a name the generator knows ("potion_type", "weapon_kind", "flies").
- value: what the role sets (empty where the role alone says it).
- reason: why the row has that role, in a few words: the rule that reads it.
Lines that start with '#' and empty lines are left out. The generator writes each row the roles
name from its roles first; family rules fill only what no role sets. One id given one role twice
with different values stops the generator: two rules that disagree must be settled in the table.
"""
import glob
import os

ROLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "roles")


def parse_ids(text):
    """The ids a cell names, in order: "5", "420-433", "206-228/2", or a list of those."""
    ids = []
    for part in text.split(","):
        part = part.strip()
        if not part:
            continue
        step = 1
        if "/" in part:
            part, s = part.split("/", 1)
            step = int(s)
        if "-" in part:
            lo, hi = part.split("-", 1)
            ids.extend(range(int(lo), int(hi) + 1, step))
        else:
            ids.append(int(part))
    return ids


def load_all(folder=ROLES):
    """{table: {id: {role: value}}} from every .tsv of the folder, checked for clashes."""
    tables = {}
    for path in sorted(glob.glob(os.path.join(folder, "*.tsv"))):
        with open(path, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                line = line.rstrip("\n")
                if not line.strip() or line.startswith("#"):
                    continue
                cells = line.split("\t")
                where = "%s:%d" % (os.path.basename(path), number)
                if len(cells) != 5:
                    raise SystemExit("%s: a role has five cells (table, ids, role, value, reason)"
                                     % where)
                table, id_text, role, value, reason = (c.strip() for c in cells)
                if not reason:
                    raise SystemExit("%s: a role needs its reason" % where)
                rows = tables.setdefault(table, {})
                for i in parse_ids(id_text):
                    roles = rows.setdefault(i, {})
                    if role in roles and roles[role] != value:
                        raise SystemExit("%s: %s %d has role %s as %r and %r" % (
                            where, table, i, role, roles[role], value))
                    roles[role] = value
    return tables


_loaded = None


def roles_of(table):
    """{id: {role: value}} for one table (empty when no role names it)."""
    global _loaded
    if _loaded is None:
        _loaded = load_all()
    return _loaded.get(table, {})


def ids_with(table, role, value=None):
    """The ids of a table that have a role (with that value, when one is given), in order."""
    return sorted(i for i, r in roles_of(table).items()
                  if role in r and (value is None or r[role] == value))
