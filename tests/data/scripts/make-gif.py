#!/usr/bin/env python3
# Writes a tiny two-frame looping GIF with a comment and a foreign application
# extension: python3 make-gif.py out.gif (the XMP of the fixtures is added with exiftool).
import struct, sys
def lzw(pixels):
    # Minimum code size 2: a clear code before every pixel keeps every code 3 bits wide.
    codes = []
    for p in pixels:
        codes += [4, p]
    codes.append(5)
    bits = 0; n = 0; out = bytearray()
    for c in codes:
        bits |= c << n; n += 3
        while n >= 8:
            out.append(bits & 0xff); bits >>= 8; n -= 8
    if n: out.append(bits & 0xff)
    data = bytearray([2])
    for i in range(0, len(out), 255):
        chunk = out[i:i+255]; data.append(len(chunk)); data += chunk
    data.append(0)
    return bytes(data)
w, h = 4, 4
gif = bytearray(b'GIF89a' + struct.pack('<HHBBB', w, h, 0x81, 0, 0))
gif += bytes([0,0,0, 255,0,0, 0,255,0, 0,0,255])          # global palette, 4 colours
gif += b'\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00'      # loop forever
gif += b'\x21\xfe\x0bmade by Bob\x00'                        # comment
gif += b'\x21\xff\x0bMYAPPIDAUTH\x04abcd\x00'              # other application extension
for frame, delay in ((0, 10), (1, 25)):
    gif += b'\x21\xf9\x04' + struct.pack('<BHB', 0x04, delay, 0) + b'\x00'
    gif += b'\x2c' + struct.pack('<HHHHB', 0, 0, w, h, 0x81 if frame else 0)
    if frame:
        gif += bytes([9,9,9, 200,100,50, 1,2,3, 4,5,6])   # local palette
    gif += lzw([(x + y + frame) % 4 for y in range(h) for x in range(w)])
gif += b'\x3b'
open(sys.argv[1], 'wb').write(gif)
