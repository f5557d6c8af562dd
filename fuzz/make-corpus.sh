#!/bin/sh
# Makes the seed corpus of the fuzz harnesses in fuzz/corpus/<harness>/:
# the title files of a tiny title made with zento make, the small files of
# the sample title Tavrex, and hand-made user files (bookmarks, history,
# topic cache, notes in both layouts).
#
# Usage: fuzz/make-corpus.sh BUILD_DIR
#   BUILD_DIR holds bin/zento and the built sample title samples/Tavrex
#   (any build of the repository, for example build-bench).
set -eu

build=$(cd "${1:?usage: make-corpus.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
corpus="$here/corpus"
tavrex="$build/samples/Tavrex"
work=$(mktemp -d /tmp/zento-corpus-XXXXXX)
trap 'rm -rf "$work"' EXIT

for harness in topic_store index_file index_list contents topic_titles \
    location_lists topic_cache annotations page_tabs title_check; do
    mkdir -p "$corpus/$harness"
done

# A tiny title: two pages with a version, a picture, two indexes, a contents
# heading and two tabs.
mkdir -p "$work/tiny/0"
printf '<html><body><h1>Alpha</h1><img src="p.gif"></body></html>' > "$work/tiny/0/alpha.htm"
printf '<html><body><h1>Alpha (child)</h1></body></html>' > "$work/tiny/0/1alpha.htm"
printf '<html><body><h1>Beta</h1></body></html>' > "$work/tiny/0/beta.htm"
printf 'GIF89a\001\000\001\000\000\000\000;' > "$work/tiny/0/p.gif"
cat > "$work/tiny/title.json" <<'JSON'
{
  "product": "Tiny",
  "title": "Tiny seed title",
  "date": "2026-12-01",
  "contentsName": "Tiny",
  "pages": [
    { "file": "0/alpha.htm", "title": "Alpha" },
    { "file": "0/1alpha.htm", "title": "Alpha for children" },
    { "file": "0/beta.htm", "title": "Beta", "flags": 2048 }
  ],
  "indexes": [
    { "name": "Main Index", "folding": true, "properties": { "Date": "2026-12-01" },
      "terms": [ { "term": "Alpha", "pages": ["0/alpha.htm", "0/beta.htm"] },
                 { "term": "Beta", "pages": ["0/beta.htm"] },
                 { "term": "zeta", "pages": ["0/alpha.htm"] } ] },
    { "name": "Other", "folding": false,
      "terms": [ { "term": "Gamma", "pages": ["0/beta.htm"] } ] }
  ],
  "contents": [
    { "label": "Letters", "children": [
      { "label": "Alpha", "page": "0/alpha.htm" },
      { "label": "Beta", "page": "0/beta.htm" } ] },
    { "label": "Picture", "page": "0/p.gif" }
  ],
  "tabs": [ { "name": "Adult" }, { "name": "Child", "display": "Kids" } ]
}
JSON
"$build/bin/zento" --device "$work/device" make "$work/tiny" -o "$work/Tiny" >/dev/null

# Written titles keep 512 spare record slots and room to grow in their
# areas; the seeds drop them (the files stay valid) to stay a few KB.
python3 - "$work/Tiny" <<'PY'
import struct, sys
folder = sys.argv[1]

def edit(name, change):
    path = f"{folder}/{name}"
    with open(path, "rb") as f:
        data = bytearray(f.read())
    with open(path, "wb") as f:
        f.write(change(data))

def drop_spare_slots(data, spare_at, count_at, count_size, table_at, record_size):
    spare = struct.unpack_from(">H", data, spare_at)[0]
    count = struct.unpack_from(">I" if count_size == 4 else ">H", data, count_at)[0]
    end = table_at + record_size * count
    del data[end:end + record_size * spare]
    struct.pack_into(">H", data, spare_at, 0)
    return data, record_size * spare

def compact_store(data):
    data, removed = drop_spare_slots(data, 60, 76, 4, 80, 20)
    data_base = struct.unpack_from(">I", data, 4)[0] - removed
    count = struct.unpack_from(">I", data, 76)[0]
    name_base = 208 + 20 * count
    used = 4
    for i in range(count):
        offset, length = struct.unpack_from(">IH", data, 80 + 20 * i)
        used = max(used, offset + max(length + 1, 8))
    cut = data_base - (name_base + used)
    del data[name_base + used:data_base]
    struct.pack_into(">I", data, name_base, 0)  # no free block left in the area
    struct.pack_into(">I", data, 4, data_base - cut)
    return data

edit("Tiny.act", compact_store)
for index in ("Tiny.i00", "Tiny.i01"):
    edit(index, lambda data: drop_spare_slots(data, 38, 102, 2, 176, 12)[0])
edit("Tiny.ttl", lambda data: drop_spare_slots(data, 38, 68, 4, 72, 12)[0])
PY

cp "$work/Tiny/Tiny.act" "$corpus/topic_store/tiny.act"
cp "$work/Tiny/Tiny.i00" "$corpus/index_file/tiny.i00"
cp "$work/Tiny/Tiny.i01" "$corpus/index_file/tiny-plain.i01"
cp "$work/Tiny/Tiny.toc" "$corpus/contents/tiny.toc"
cp "$work/Tiny/Tiny.ttl" "$corpus/topic_titles/tiny.ttl"
cp "$work/Tiny/Tiny.tag" "$corpus/page_tabs/tiny.tag"
# The index list harness reads the list file and the index files after it,
# each after a line "--next--".
{
    cat "$work/Tiny/Tiny.idx"
    printf -- '--next--'; cat "$work/Tiny/Tiny.i00"
    printf -- '--next--'; cat "$work/Tiny/Tiny.i01"
} > "$corpus/index_list/tiny.idx"

# The title check harness reads a whole family: .act, .idx, .i00, .toc,
# .ttl and .tag, likewise separated.
{
    cat "$work/Tiny/Tiny.act"
    for extension in idx i00 toc ttl tag; do
        printf -- '--next--'; cat "$work/Tiny/Tiny.$extension"
    done
} > "$corpus/title_check/tiny.family"

# The sample title's files that are small enough to seed with.
cp "$tavrex/Tavrex.i00" "$corpus/index_file/tavrex.i00"
cp "$tavrex/Tavrex.i01" "$corpus/index_file/tavrex.i01"
cp "$tavrex/Tavrex.toc" "$corpus/contents/tavrex.toc"
cp "$tavrex/Tavrex.ttl" "$corpus/topic_titles/tavrex.ttl"
cp "$tavrex/Tavrex.tag" "$corpus/page_tabs/tavrex.tag"

# User files, little-endian with UTF-16 text.
python3 - "$corpus" <<'PY'
import struct, sys
corpus = sys.argv[1]

def wide(text):
    return (text + "\0").encode("utf-16-le")

def u32(n):
    return struct.pack("<I", n)

def u16(n):
    return struct.pack("<H", n)

def file_location(path, kind=0):
    return u32(0) + wide(path) + u32(kind)

def title_location(path, title):
    return u32(1) + wide(path) + u32(1) + wide(title)

def items_file(items):
    data = b"".join(items)
    return u32(len(items)) + u32(len(data)) + data

def write(name, data):
    with open(f"{corpus}/{name}", "wb") as out:
        out.write(data)

bookmarks = [wide("Alpha") + title_location("/T/Tiny/0/alpha.htm", "Tiny"),
             wide("Notes") + file_location("/T/Tiny/notes.htm"),
             wide("Alpha") + title_location("/T/Tiny/0/beta.htm", "Tiny")]
write("location_lists/bookmarks.bmk", items_file(bookmarks))
history = [wide(f"Page {n}") + title_location(f"/T/Tiny/0/p{n}.htm", "Tiny") for n in range(34)]
write("location_lists/history.hty", items_file(history))
write("location_lists/empty.bmk", u32(0))

cache = [file_location("/T/Tiny/0/p.gif") + u32(1200),
         title_location("/T/Tiny/0/alpha.htm", "Tiny") + u32(600000),
         file_location("/T/Tiny/0/heart.png") + u32(40)]
write("topic_cache/cache.cch", items_file(cache))

def note(key, text):
    return u16(len(key) + 1) + wide(key) + u16(len(text) + 1) + wide(text)

write("annotations/current.ant", u16(2) + u16(1) + note("Alpha", "Check the dose") + note("Beta", ""))
legacy = [wide("Old note") + wide("/T/Tiny/0/alpha.htm") + u32(0) + wide(""),
          wide("Another") + wide("/T/Tiny/0/gone.htm") + u32(0) + wide("x")]
data = b"".join(legacy)
write("annotations/legacy.ant", u32(len(legacy)) + u32(len(data)) + data)
PY
echo "seed corpus written to $corpus"
