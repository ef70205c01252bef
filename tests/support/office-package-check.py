#!/usr/bin/env python3
"""Independent checks of a cleaned office package, with Python's own zip and
XML readers: fixed entry times, no comments or extra fields, the
OpenDocument mimetype first and stored, every part well-formed UTF-8 XML,
every relationship target, content-type override, manifest entry and
relationship id in a part present, every part referenced. Extracts embedded
images into the folder given as second argument. Prints one line per fault
and exits 1 when there is any."""
import os, posixpath, sys, zipfile
import xml.etree.ElementTree as ET
from urllib.parse import unquote

path = sys.argv[1]
images = sys.argv[2] if len(sys.argv) > 2 else None
faults = []
R = '{http://schemas.openxmlformats.org/officeDocument/2006/relationships}'
PR = '{http://schemas.openxmlformats.org/package/2006/relationships}'
CT = '{http://schemas.openxmlformats.org/package/2006/content-types}'
MF = '{urn:oasis:names:tc:opendocument:xmlns:manifest:1.0}'

z = zipfile.ZipFile(path)
infos = z.infolist()
names = {i.filename for i in infos}
if z.comment:
    faults.append('archive comment')
for i in infos:
    if i.date_time != (1980, 1, 1, 0, 0, 0):
        faults.append(f'{i.filename}: time {i.date_time}')
    if i.extra:
        faults.append(f'{i.filename}: extra field')
    if i.comment:
        faults.append(f'{i.filename}: comment')
# The local headers must not carry extra fields either.
with open(path, 'rb') as f:
    data = f.read()
for i in infos:
    o = i.header_offset
    if data[o:o + 4] == b'PK\x03\x04' and int.from_bytes(data[o + 28:o + 30], 'little'):
        faults.append(f'{i.filename}: local extra field')

parsed = {}
for n in names:
    if n.endswith('.xml') or n.endswith('.rels'):
        raw = z.read(n)
        head = raw[:200].decode('utf-8', 'replace')
        if head.startswith('<?xml') and 'encoding' in head.split('?>')[0] and 'UTF-8' not in head.split('?>')[0].upper():
            faults.append(f'{n}: declaration lost UTF-8')
        try:
            raw.decode('utf-8')
            parsed[n] = ET.fromstring(raw)
        except Exception as e:
            faults.append(f'{n}: not well-formed ({e})')

if '[Content_Types].xml' in names:
    types = parsed.get('[Content_Types].xml')
    defaults = {d.get('Extension').lower() for d in types.iter(CT + 'Default')}
    overrides = {o.get('PartName').lstrip('/').lower() for o in types.iter(CT + 'Override')}
    lower = {n.lower(): n for n in names}
    for o in overrides:
        if o not in lower:
            faults.append(f'content type override for missing part {o}')
    referenced = set()
    for n in names:
        if not n.endswith('.rels'):
            continue
        folder, base = posixpath.split(n)
        source = posixpath.join(posixpath.dirname(folder), base[:-5])
        if n == '_rels/.rels':
            source = ''
        if source and source not in names:
            faults.append(f'{n}: relationships of a missing part')
        ids = set()
        for rel in parsed[n].iter(PR + 'Relationship'):
            ids.add(rel.get('Id'))
            if rel.get('TargetMode') == 'External':
                continue
            target = unquote(rel.get('Target'))
            full = target.lstrip('/') if target.startswith('/') else posixpath.normpath(posixpath.join(posixpath.dirname(source), target))
            referenced.add(full)
            if full not in names:
                faults.append(f'{n}: relationship {rel.get("Id")} to missing {full}')
        if source in parsed:
            for element in parsed[source].iter():
                for key, value in element.attrib.items():
                    if key.startswith(R) and key != R + 'href' and value not in ids and value:
                        faults.append(f'{source}: reference {value} without relationship')
    for n in names:
        if n.endswith('/') or n.endswith('.rels') or n == '[Content_Types].xml':
            continue
        if n not in referenced:
            faults.append(f'{n}: part not referenced')
        if n.lower() not in overrides and n.rsplit('.', 1)[-1].lower() not in defaults:
            faults.append(f'{n}: part without content type')
else:
    if infos[0].filename != 'mimetype' or infos[0].compress_type != zipfile.ZIP_STORED:
        faults.append('mimetype not first and stored')
    manifest = parsed.get('META-INF/manifest.xml')
    for entry in manifest.iter(MF + 'file-entry'):
        p = entry.get(MF + 'full-path')
        if p != '/' and not p.endswith('/') and p not in names:
            faults.append(f'manifest lists missing {p}')

if images:
    for n in names:
        if n.rsplit('.', 1)[-1].lower() in ('jpg', 'jpeg', 'png', 'tif', 'tiff', 'webp', 'gif'):
            with open(os.path.join(images, n.replace('/', '_')), 'wb') as out:
                out.write(z.read(n))

for f in faults:
    print(f)
sys.exit(1 if faults else 0)
