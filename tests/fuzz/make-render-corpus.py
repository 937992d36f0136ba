#!/usr/bin/env python3
"""Writes the seed corpus of the renderer's fuzzer: short files in every format, channel
count and sample format kv3t-render reads (WAV and AIFF), FLAC and Ogg files (which it
refuses), and damaged files of the kinds met in practice. FLAC and Ogg need the flac and
oggenc programs.

    tests/fuzz/make-render-corpus.py tests/fuzz/render-corpus
"""
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile

FRAMES = 256
RATE = 48000


def samples(channels):
    """A decaying tone, the channels a fifth apart: values from -1 to 1, frame by frame."""
    return [[0.9 * math.exp(-i / 100) * math.sin(2 * math.pi * 440 * (1 + 0.5 * c) * i / RATE)
             for c in range(channels)] for i in range(FRAMES)]


def pcm(frames, bits, big_endian=False, unsigned8=True):
    out = bytearray()
    for frame in frames:
        for value in frame:
            if bits == 8 and unsigned8:
                out += struct.pack('B', int(round(value * 127)) + 128)
            else:
                v = int(round(value * (2 ** (bits - 1) - 1)))
                out += v.to_bytes(bits // 8, 'big' if big_endian else 'little', signed=True)
    return bytes(out)


def floats(frames, bits, big_endian=False):
    code = ('>' if big_endian else '<') + ('f' if bits == 32 else 'd')
    return b''.join(struct.pack(code, v) for frame in frames for v in frame)


def chunk(cid, data, big_endian=False):
    size = struct.pack('>I' if big_endian else '<I', len(data))
    return cid + size + data + (b'\0' if len(data) % 2 else b'')


def wav(channels, bits, is_float=False, extensible=False, extra=b''):
    frames = samples(channels)
    data = floats(frames, bits) if is_float else pcm(frames, bits)
    align = channels * bits // 8
    tag = 3 if is_float else 1
    if extensible:
        guid = struct.pack('<H', tag) + bytes.fromhex('000000001000800000aa00389b71')
        fmt = struct.pack('<HHIIHHHHI', 0xFFFE, channels, RATE, RATE * align, align, bits, 22, bits,
                          (1 << channels) - 1) + guid
    else:
        fmt = struct.pack('<HHIIHH', tag, channels, RATE, RATE * align, align, bits)
    body = b'WAVE' + chunk(b'fmt ', fmt) + extra + chunk(b'data', data)
    return b'RIFF' + struct.pack('<I', len(body)) + body


def rf64(channels, bits):
    frames = samples(channels)
    data = pcm(frames, bits)
    align = channels * bits // 8
    ds64 = struct.pack('<QQQI', 0, len(data), FRAMES, 0)
    fmt = struct.pack('<HHIIHH', 1, channels, RATE, RATE * align, align, bits)
    body = b'WAVE' + chunk(b'ds64', ds64) + chunk(b'fmt ', fmt) + b'data' + struct.pack('<I', 0xFFFFFFFF) + data
    return b'RF64' + struct.pack('<I', 0xFFFFFFFF) + body


def extended80(value):
    """An 80-bit IEEE extended float, as AIFF stores the sample rate."""
    exponent = int(math.floor(math.log2(value)))
    mantissa = int(value / 2 ** exponent * (1 << 63))
    return struct.pack('>HQ', exponent + 16383, mantissa)


def aiff(channels, bits, compression=None):
    frames = samples(channels)
    if compression == b'fl32':
        data = floats(frames, 32, big_endian=True)
    elif compression == b'sowt':
        data = pcm(frames, bits, big_endian=False, unsigned8=False)
    else:
        data = pcm(frames, bits, big_endian=True, unsigned8=False)
    comm = struct.pack('>hIh', channels, FRAMES, bits) + extended80(RATE)
    if compression is not None:
        comm += compression + b'\x04none'
    form = b'AIFC' if compression is not None else b'AIFF'
    body = form + chunk(b'COMM', comm, True) + chunk(b'SSND', struct.pack('>II', 0, 0) + data, True)
    return b'FORM' + struct.pack('>I', len(body)) + body


def patch(data, offset, fmt, value):
    data = bytearray(data)
    struct.pack_into(fmt, data, offset, value)
    return bytes(data)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    files = {}

    for channels in (1, 2):
        for bits in (8, 16, 24, 32):
            files[f'wav-{channels}ch-{bits}bit.wav'] = wav(channels, bits)
            files[f'aiff-{channels}ch-{bits}bit.aiff'] = aiff(channels, bits)
        files[f'wav-{channels}ch-float32.wav'] = wav(channels, 32, is_float=True)
        files[f'wav-{channels}ch-float64.wav'] = wav(channels, 64, is_float=True)
        files[f'wav-{channels}ch-extensible-24bit.wav'] = wav(channels, 24, extensible=True)
        files[f'aifc-{channels}ch-float32.aiff'] = aiff(channels, 32, b'fl32')
        files[f'aifc-{channels}ch-sowt16.aiff'] = aiff(channels, 16, b'sowt')
    files['rf64-2ch-16bit.wav'] = rf64(2, 16)
    files['wav-with-list-and-odd-chunk.wav'] = wav(2, 16, extra=chunk(b'LIST', b'INFOISFT\x05\0\0\0KV3T\0') + chunk(b'junk', b'abc'))

    good = wav(2, 16)
    data_at = good.index(b'data')
    files['damaged-wav-data-length-huge.wav'] = patch(good, data_at + 4, '<I', 0x7FFFFFF0)
    files['damaged-wav-cut-mid-frame.wav'] = good[:data_at + 8 + 401]
    files['damaged-wav-header-only.wav'] = good[:data_at + 8]
    files['damaged-wav-no-data-chunk.wav'] = good[:data_at]
    files['damaged-wav-zero-channels.wav'] = patch(good, 22, '<H', 0)
    files['damaged-wav-six-channels.wav'] = patch(good, 22, '<H', 6)
    files['damaged-wav-zero-rate.wav'] = patch(good, 24, '<I', 0)
    files['damaged-wav-12bit.wav'] = patch(good, 34, '<H', 12)
    files['damaged-wav-block-align-zero.wav'] = patch(good, 32, '<H', 0)
    files['damaged-wav-fmt-length-huge.wav'] = patch(good, 16, '<I', 0xFFFFFFF0)
    files['damaged-wav-riff-length-small.wav'] = patch(good, 4, '<I', 4)
    good_aiff = aiff(2, 16)
    comm_at = good_aiff.index(b'COMM')
    ssnd_at = good_aiff.index(b'SSND')
    files['damaged-aiff-frames-huge.aiff'] = patch(good_aiff, comm_at + 10, '>I', 0x7FFFFFF0)
    files['damaged-aiff-cut.aiff'] = good_aiff[:ssnd_at + 16 + 300]
    files['damaged-aiff-rate-nan.aiff'] = good_aiff[:comm_at + 16] + b'\x7f\xff\xc0' + b'\0' * 7 + good_aiff[comm_at + 26:]
    files['damaged-aiff-ssnd-offset-huge.aiff'] = patch(good_aiff, ssnd_at + 8, '>I', 0x7FFFFFF0)
    files['not-audio.wav'] = b'This is not a sound file.\n'

    for name, data in files.items():
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)

    # FLAC and Ogg Vorbis, encoded from the 16-bit WAV files, and cut short.
    with tempfile.TemporaryDirectory() as scratch:
        for channels in (1, 2):
            source = os.path.join(folder, f'wav-{channels}ch-16bit.wav')
            flac = os.path.join(folder, f'flac-{channels}ch-16bit.flac')
            ogg = os.path.join(folder, f'ogg-{channels}ch.ogg')
            subprocess.run(['flac', '--silent', '--force', '-o', flac, source], check=True)
            subprocess.run(['oggenc', '--quiet', '-o', ogg, source], check=True)
        with open(os.path.join(folder, 'flac-2ch-16bit.flac'), 'rb') as f:
            whole = f.read()
        with open(os.path.join(folder, 'damaged-flac-cut.flac'), 'wb') as f:
            f.write(whole[:len(whole) // 2])


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'render-corpus')
