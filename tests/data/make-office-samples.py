#!/usr/bin/env python3
"""Makes the office test documents: OpenDocument sources written here (with
an author, custom properties, a comment, a tracked change and a photo with a
GPS position), then saved by LibreOffice (headless) in both formats.
Run once; the results are committed. Needs soffice, exiftool."""
import os, shutil, subprocess, sys, tempfile, zipfile

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'documents')
photo = sys.argv[1]  # a small JPEG with EXIF and GPS

NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
      'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
      'xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0" '
      'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" '
      'xmlns:xlink="http://www.w3.org/1999/xlink" '
      'xmlns:dc="http://purl.org/dc/elements/1.1/" '
      'xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0" '
      'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
      'xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"')

META = f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document-meta {NS} office:version="1.3"><office:meta>
<meta:initial-creator>Jane Doe</meta:initial-creator><dc:creator>John Roe</dc:creator>
<meta:creation-date>2024-03-01T09:10:11</meta:creation-date><dc:date>2024-03-02T10:11:12</dc:date>
<dc:title>Quarterly report</dc:title><dc:subject>Finance</dc:subject><meta:keyword>secret</meta:keyword>
<dc:description>Internal draft</dc:description><meta:printed-by>Jane Doe</meta:printed-by>
<meta:editing-cycles>7</meta:editing-cycles><meta:editing-duration>PT1H2M3S</meta:editing-duration>
<meta:user-defined meta:name="Client">ACME Corp</meta:user-defined>
<meta:user-defined meta:name="Project">Blue Harbour</meta:user-defined>
</office:meta></office:document-meta>'''

ANNOTATION = ('<office:annotation><dc:creator>Jane Doe</dc:creator><dc:date>2024-03-01T09:30:00</dc:date>'
              '<text:p>Check these numbers.</text:p></office:annotation>')

TEXT = f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document-content {NS} office:version="1.3"><office:body><office:text>
<text:tracked-changes><text:changed-region text:id="ct1"><text:insertion><office:change-info>
<dc:creator>John Roe</dc:creator><dc:date>2024-03-02T10:00:00</dc:date></office:change-info>
</text:insertion></text:changed-region></text:tracked-changes>
<text:h text:outline-level="1">Quarterly report</text:h>
<text:p>The numbers went up.{ANNOTATION} See <text:a xlink:type="simple" xlink:href="https://example.org/report">the report</text:a>.</text:p>
<text:p>Added line: <text:change-start text:change-id="ct1"/>growth of 12 percent<text:change-end text:change-id="ct1"/>.</text:p>
<text:p><draw:frame draw:name="photo" text:anchor-type="as-char" svg:width="3cm" svg:height="2cm"><draw:image xlink:href="Pictures/photo.jpg" xlink:type="simple"/></draw:frame></text:p>
</office:text></office:body></office:document-content>'''

SHEET = f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document-content {NS} office:version="1.3"><office:body><office:spreadsheet>
<table:table table:name="Budget"><table:table-row>
<table:table-cell office:value-type="string"><text:p>Item</text:p></table:table-cell>
<table:table-cell office:value-type="string"><text:p>Cost</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell office:value-type="string">{ANNOTATION}<text:p>Boat</text:p></table:table-cell>
<table:table-cell office:value-type="float" office:value="1200"><text:p>1200</text:p></table:table-cell></table:table-row>
</table:table></office:spreadsheet></office:body></office:document-content>'''

SLIDES = f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document-content {NS} office:version="1.3"><office:body><office:presentation>
<draw:page draw:name="page1"><draw:frame svg:x="2cm" svg:y="2cm" svg:width="20cm" svg:height="3cm">
<draw:text-box><text:p>Quarterly report</text:p></draw:text-box></draw:frame>
<draw:frame svg:x="2cm" svg:y="6cm" svg:width="6cm" svg:height="4cm"><draw:image xlink:href="Pictures/photo.jpg" xlink:type="simple"/></draw:frame>
{ANNOTATION.replace('<office:annotation>', '<officeooo:annotation>') if False else ANNOTATION.replace('<office:annotation>', '<office:annotation svg:x="1cm" svg:y="1cm">')}
</draw:page></office:presentation></office:body></office:document-content>'''

def manifest(mime, picture):
    pic = '<manifest:file-entry manifest:full-path="Pictures/photo.jpg" manifest:media-type="image/jpeg"/>' if picture else ''
    return f'''<?xml version="1.0" encoding="UTF-8"?>
<manifest:manifest {NS} manifest:version="1.3">
<manifest:file-entry manifest:full-path="/" manifest:media-type="{mime}"/>
<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>
<manifest:file-entry manifest:full-path="meta.xml" manifest:media-type="text/xml"/>{pic}
</manifest:manifest>'''

def source(path, mime, content, picture):
    with zipfile.ZipFile(path, 'w') as z:
        z.writestr(zipfile.ZipInfo('mimetype'), mime)
        z.writestr('META-INF/manifest.xml', manifest(mime, picture), zipfile.ZIP_DEFLATED)
        z.writestr('meta.xml', META, zipfile.ZIP_DEFLATED)
        z.writestr('content.xml', content, zipfile.ZIP_DEFLATED)
        if picture:
            z.write(photo, 'Pictures/photo.jpg')

work = tempfile.mkdtemp()
profile = os.path.join(work, 'profile')
env = dict(os.environ, HOME=work)
def convert(src, fmt, outdir):
    subprocess.run(['soffice', '--headless', f'-env:UserInstallation=file://{profile}', '--convert-to', fmt,
                    '--outdir', outdir, src], check=True, env=env, stdout=subprocess.DEVNULL)

plans = [('report', 'application/vnd.oasis.opendocument.text', TEXT, True, ['odt', 'docx']),
         ('budget', 'application/vnd.oasis.opendocument.spreadsheet', SHEET, False, ['ods', 'xlsx']),
         ('slides', 'application/vnd.oasis.opendocument.presentation', SLIDES, True, ['odp', 'pptx'])]
for name, mime, content, picture, formats in plans:
    src = os.path.join(work, 'src', name + '.' + formats[0])
    os.makedirs(os.path.dirname(src), exist_ok=True)
    source(src, mime, content, picture)
    for fmt in formats:
        convert(src, fmt, here)
shutil.rmtree(work)

# Parts that LibreOffice does not write but Word and Excel do, added by hand:
# a thumbnail, custom XML, people, web settings, an attached template,
# revision session ids, company and manager; a workbook's folder and printer.
def edit(path, changes, added):
    tmp = path + '.tmp'
    with zipfile.ZipFile(path) as src, zipfile.ZipFile(tmp, 'w', zipfile.ZIP_DEFLATED) as dst:
        for info in src.infolist():
            data = src.read(info.filename)
            for old, new in changes.get(info.filename, []):
                assert old.encode() in data, (path, info.filename, old)
                data = data.replace(old.encode(), new.encode(), 1)
            dst.writestr(info, data)
        for name, data in added.items():
            dst.writestr(name, data)
    os.replace(tmp, path)

with open(photo, 'rb') as f:
    jpeg = f.read()
W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'
R = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
edit(os.path.join(here, 'report.docx'), {
    '[Content_Types].xml': [('<Override', '<Override PartName="/docProps/thumbnail.jpeg" ContentType="image/jpeg"/>'
        '<Override PartName="/word/people.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.people+xml"/>'
        '<Override PartName="/word/webSettings.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.webSettings+xml"/>'
        '<Override PartName="/customXml/itemProps1.xml" ContentType="application/vnd.openxmlformats-officedocument.customXmlProperties+xml"/><Override')],
    '_rels/.rels': [('</Relationships>', f'<Relationship Id="rIdThumb" Type="{R}/metadata/thumbnail" Target="docProps/thumbnail.jpeg"/></Relationships>')],
    'word/_rels/document.xml.rels': [('</Relationships>',
        f'<Relationship Id="rIdPeople" Type="http://schemas.microsoft.com/office/2011/relationships/people" Target="people.xml"/>'
        f'<Relationship Id="rIdWeb" Type="{R}/webSettings" Target="webSettings.xml"/>'
        f'<Relationship Id="rIdCx" Type="{R}/customXml" Target="../customXml/item1.xml"/></Relationships>')],
    'word/settings.xml': [('<w:zoom', '<w:attachedTemplate xmlns:r="' + R + '" r:id="rIdTpl"/><w:zoom'),
                          ('</w:settings>', '<w:rsids><w:rsidRoot w:val="00A1B2C3"/><w:rsid w:val="00A1B2C3"/><w:rsid w:val="00D4E5F6"/></w:rsids></w:settings>')],
    'word/document.xml': [('<w:p><w:pPr><w:pStyle w:val="Heading1"/>', '<w:p w:rsidR="00A1B2C3" w:rsidRDefault="00D4E5F6"><w:pPr><w:pStyle w:val="Heading1"/>')],
    'docProps/app.xml': [('<TotalTime>', '<Company>ACME Corp</Company><Manager>Max Mustermann</Manager><HyperlinkBase>file:///home/jane/</HyperlinkBase><TotalTime>')],
}, {
    'docProps/thumbnail.jpeg': jpeg,
    'word/people.xml': f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w15:people xmlns:w15="http://schemas.microsoft.com/office/word/2012/wordml"><w15:person w15:author="Jane Doe"><w15:presenceInfo w15:providerId="AD" w15:userId="jane.doe@example.com"/></w15:person></w15:people>',
    'word/webSettings.xml': f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:webSettings {W}><w:optimizeForBrowser/></w:webSettings>',
    'word/_rels/settings.xml.rels': f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rIdTpl" Type="{R}/attachedTemplate" Target="file:///C:/Users/jane/AppData/Roaming/Microsoft/Templates/Normal.dotm" TargetMode="External"/></Relationships>',
    'customXml/item1.xml': '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><b:Sources xmlns:b="http://schemas.openxmlformats.org/officeDocument/2006/bibliography"><b:Source><b:Author>Jane Doe</b:Author></b:Source></b:Sources>',
    'customXml/itemProps1.xml': '<?xml version="1.0" encoding="UTF-8" standalone="no"?><ds:datastoreItem ds:itemID="{11111111-2222-3333-4444-555555555555}" xmlns:ds="http://schemas.openxmlformats.org/officeDocument/2006/customXml"><ds:schemaRefs/></ds:datastoreItem>',
    'customXml/_rels/item1.xml.rels': f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="{R}/customXmlProps" Target="itemProps1.xml"/></Relationships>',
})
edit(os.path.join(here, 'budget.xlsx'), {
    '[Content_Types].xml': [('<Default', '<Default Extension="bin" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.printerSettings"/><Default')],
    'xl/workbook.xml': [('<workbookPr', '<mc:AlternateContent xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006"><mc:Choice Requires="x15"><x15ac:absPath xmlns:x15ac="http://schemas.microsoft.com/office/spreadsheetml/2010/11/ac" url="C:\\Users\\jane\\Documents\\"/></mc:Choice></mc:AlternateContent><workbookPr')],
    'xl/worksheets/_rels/sheet1.xml.rels': [('</Relationships>', f'<Relationship Id="rIdPrn" Type="{R}/printerSettings" Target="../printerSettings/printerSettings1.bin"/></Relationships>')],
    'xl/worksheets/sheet1.xml': [('<pageSetup ', '<pageSetup r:id="rIdPrn" ')],
}, {'xl/printerSettings/printerSettings1.bin': b'\\\\PRINTSRV\\Finance-Floor3\x00' * 4})
