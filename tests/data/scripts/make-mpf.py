#!/usr/bin/env python3
# python3 make-mpf.py primary.jpg secondary.jpg mpf.jpg ultrahdr.jpg
# Assembles multi-picture JPEGs from two JPEGs that carry their own metadata.
import struct, sys

def segments_end(jpeg):
    """Position after SOI and the APPn segments."""
    pos = 2
    while jpeg[pos] == 0xFF and 0xE0 <= jpeg[pos + 1] <= 0xEF:
        pos += 2 + struct.unpack('>H', jpeg[pos + 2:pos + 4])[0]
    return pos

def app(marker, payload):
    return bytes([0xFF, marker]) + struct.pack('>H', len(payload) + 2) + payload

def xmp_app1(packet):
    return app(0xE1, b'http://ns.adobe.com/xap/1.0/\0' + packet.encode())

def mpf_app2(primary_size, secondary_size, secondary_offset):
    ifd = struct.pack('>H', 3)
    ifd += struct.pack('>HHI4s', 0xB000, 7, 4, b'0100')
    ifd += struct.pack('>HHII', 0xB001, 4, 1, 2)
    ifd += struct.pack('>HHII', 0xB002, 7, 32, 8 + 2 + 3 * 12 + 4)
    ifd += struct.pack('>I', 0)
    entries = struct.pack('>IIIHH', 0x20030000, primary_size, 0, 0, 0)
    entries += struct.pack('>IIIHH', 0x00000000, secondary_size, secondary_offset, 0, 0)
    return app(0xE2, b'MPF\0' + b'MM\0*' + struct.pack('>I', 8) + ifd + entries)

def assemble(primary, secondary, primary_xmp=None, secondary_xmp=None):
    if secondary_xmp:
        at = segments_end(secondary)
        secondary = secondary[:at] + xmp_app1(secondary_xmp) + secondary[at:]
    extra = xmp_app1(primary_xmp(len(secondary))) if primary_xmp else b''
    at = segments_end(primary)
    probe = mpf_app2(0, 0, 0)
    primary_size = len(primary) + len(extra) + len(probe)
    tiff_start = at + len(extra) + 8  # marker, length, "MPF\0"
    mpf = mpf_app2(primary_size, len(secondary), primary_size - tiff_start)
    return primary[:at] + extra + mpf + primary[at:] + secondary

primary = open(sys.argv[1], 'rb').read()
secondary = open(sys.argv[2], 'rb').read()
open(sys.argv[3], 'wb').write(assemble(primary, secondary))

def container(length):
    return ('<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">'
            '<rdf:Description rdf:about="" xmlns:hdrgm="http://ns.adobe.com/hdr-gain-map/1.0/"'
            ' xmlns:Container="http://ns.google.com/photos/1.0/container/"'
            ' xmlns:Item="http://ns.google.com/photos/1.0/container/item/"'
            ' xmlns:dc="http://purl.org/dc/elements/1.1/" hdrgm:Version="1.0">'
            '<dc:creator><rdf:Seq><rdf:li>Alice Example</rdf:li></rdf:Seq></dc:creator>'
            '<Container:Directory><rdf:Seq>'
            '<rdf:li rdf:parseType="Resource"><Container:Item Item:Semantic="Primary" Item:Mime="image/jpeg"/></rdf:li>'
            '<rdf:li rdf:parseType="Resource"><Container:Item Item:Semantic="GainMap" Item:Mime="image/jpeg"'
            ' Item:Length="%d"/></rdf:li>'
            '</rdf:Seq></Container:Directory></rdf:Description></rdf:RDF></x:xmpmeta>' % length)
gain_map = ('<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">'
            '<rdf:Description rdf:about="" xmlns:hdrgm="http://ns.adobe.com/hdr-gain-map/1.0/"'
            ' xmlns:xmp="http://ns.adobe.com/xap/1.0/" xmp:CreatorTool="GainMapper 2"'
            ' hdrgm:Version="1.0" hdrgm:GainMapMin="0" hdrgm:GainMapMax="2.5" hdrgm:Gamma="1"'
            ' hdrgm:OffsetSDR="0.015625" hdrgm:OffsetHDR="0.015625" hdrgm:HDRCapacityMin="0"'
            ' hdrgm:HDRCapacityMax="2.5" hdrgm:BaseRenditionIsHDR="False"/></rdf:RDF></x:xmpmeta>')
open(sys.argv[4], 'wb').write(assemble(primary, secondary, container, gain_map))
