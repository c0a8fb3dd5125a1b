"""A small synthesiser: voices of one oscillator or noise source each, and the effects that finish a mix."""

import itertools
import math
import operator
import random
import re

from project import ContentError, number

RATE = 32000
HIGHEST_PEAK = 0.84  # leaves room for the overshoot of MP3 encoding
_TAU = 2 * math.pi
_NOTE = re.compile(r"([A-G])([#b]?)(\d)")
_SEMITONES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
_TABLE_SIZE = 2048

# The strength of each harmonic, by its number.
HARMONICS = {
    "sine": lambda n: float(n == 1),
    "triangle": lambda n: n % 2 * (-1) ** (n // 2) / n**2,
    "square": lambda n: n % 2 / n,
    "saw": lambda n: 0.7 / n,
}
NOISES = {"noise": "low", "hiss": "band"}
VOICE_OPTIONS = {"at", "gain", "attack", "hold", "curve", "step", "repeat", "fm", "vibrato", "tremolo", "detune"}
VOICE_OPTIONS |= {"low", "q", "drive", "transpose"}


def frequency(text):
    note = _NOTE.fullmatch(text)
    if note:
        semitone = _SEMITONES[note[1]] + {"#": 1, "b": -1, "": 0}[note[2]] + 12 * int(note[3])
        return 440 * 2 ** ((semitone - 57) / 12)
    if number(text) <= 0:
        raise ContentError(f"'{text}' is not a pitch")
    return number(text)


def sweep(text, count):
    """A frequency for each sample, gliding evenly in pitch through `440` or `C5>G5>200`."""
    stops = [frequency(stop) for stop in text.split(">")]
    if len(stops) == 1:
        return stops * count
    length = count // (len(stops) - 1) + 1
    return [a * (b / a) ** (i / length) for a, b in itertools.pairwise(stops) for i in range(length)][:count]


def numbers(text, count):
    values = [number(part) for part in text.split(",")]
    if len(values) != count:
        raise ContentError(f"'{text}' should be {count} numbers joined by commas")
    return values


def _wave_table(wave, highest_pitch):
    """One cycle, without the harmonics that would alias."""
    count = max(1, min(24, int(RATE * 0.45 / highest_pitch)))
    partials = [(n, HARMONICS[wave](n)) for n in range(1, count + 1) if HARMONICS[wave](n)]
    return [sum(a * math.sin(_TAU * n * i / _TABLE_SIZE) for n, a in partials) for i in range(_TABLE_SIZE)]


def _oscillate(wave, pitches, options):
    count = len(pitches)
    if "vibrato" in options:
        rate, semitones = numbers(options["vibrato"], 2)
        pitches = [f * 2 ** (semitones / 12 * math.sin(_TAU * rate * i / RATE)) for i, f in enumerate(pitches)]
    phases = list(itertools.accumulate(f / RATE for f in pitches))
    if "fm" in options:
        ratio, depth = numbers(options["fm"], 2)
        phases = [p + depth / _TAU * (1 - i / count) ** 3 * math.sin(_TAU * ratio * p) for i, p in enumerate(phases)]
    table = _wave_table(wave, max(pitches))
    spread = 2 ** (number(options.get("detune", 0)) / 1200)
    if spread == 1:
        return [table[int(p * _TABLE_SIZE) % _TABLE_SIZE] for p in phases]
    up, down = _TABLE_SIZE * spread, _TABLE_SIZE / spread
    return [0.6 * (table[int(p * up) % _TABLE_SIZE] + table[int(p * down + 300) % _TABLE_SIZE]) for p in phases]


def _filtered(samples, cutoffs, resonance, output):
    """A state-variable filter in its trapezoidal form, which stays stable however fast the cutoff moves."""
    damping, first, second, result = 1 / resonance, 0.0, 0.0, []
    for sample, cutoff in zip(samples, cutoffs):
        g = math.tan(math.pi * min(cutoff / RATE, 0.47))
        band = (first + g * (sample - second)) / (1 + g * (g + damping))
        low = second + g * band
        first, second = 2 * band - first, 2 * low - second
        result.append(low if output == "low" else band)
    return result


def _enveloped(samples, options):
    count = len(samples)
    attack = max(1, min(count - 1, int(number(options.get("attack", 0.003)) * RATE)))
    held = int((count - attack - 1) * min(1, number(options.get("hold", 0))))
    fall, curve = count - attack - held, number(options.get("curve", 2.5))
    levels = [i / attack for i in range(attack)] + [1] * held + [(1 - i / fall) ** curve for i in range(fall)]
    if "tremolo" in options:
        rate, depth = numbers(options["tremolo"], 2)
        levels = [v * (1 - depth * math.sin(math.pi * rate * i / RATE) ** 2) for i, v in enumerate(levels)]
    gain = number(options.get("gain", 1))
    return [sample * level * gain for sample, level in zip(samples, levels)]


def note(wave, pitch, seconds, options):
    if not 0.002 < seconds <= 20:
        raise ContentError(f"{seconds:g} is not a length in seconds")
    count = int(seconds * RATE)
    shift = 2 ** (number(options.get("transpose", 0)) / 12)
    pitches = [f * shift for f in sweep(pitch, count)]
    resonance = max(0.1, number(options.get("q", 0.8)))
    if wave in NOISES:
        chance = random.Random(pitch)
        samples = _filtered([chance.random() * 2 - 1 for _ in range(count)], pitches, resonance, NOISES[wave])
        samples = scaled(samples, 1 / peak(samples))
    else:
        samples = _oscillate(wave, pitches, options)
    if "drive" in options:
        drive = number(options["drive"])
        samples = [math.tanh(sample * drive) for sample in samples]
    if "low" in options:
        samples = _filtered(samples, sweep(options["low"], count), resonance, "low")
    return _enveloped(samples, options)


def mix_into(track, samples, seconds):
    start = max(0, int(seconds * RATE))
    track.extend([0.0] * (start + len(samples) - len(track)))
    track[start : start + len(samples)] = map(operator.add, track[start : start + len(samples)], samples)


def scaled(samples, gain):
    return [sample * gain for sample in samples]


def peak(samples):
    return max(max(samples), -min(samples), 1e-9)


def _comb(samples, seconds, feedback):
    """The repeats of a signal, each one duller than the last."""
    delay = max(1, int(seconds * RATE))
    line, dull = [0.0] * delay, 0.0
    for index, sample in enumerate(samples):
        dull += 0.55 * (sample + line[index] - dull)
        line.append(dull * feedback)
    return line[: len(samples)]


def with_echo(samples, seconds, feedback):
    samples = samples + [0.0] * int(seconds * 6 * RATE)
    return list(map(operator.add, samples, _comb(samples, seconds, feedback)))


def with_room(samples, amount, size=1.0):
    samples = samples + [0.0] * int(1.2 * RATE)
    walls = [_comb(samples, seconds * size, 0.78) for seconds in (0.0297, 0.0371, 0.0411, 0.0437, 0.0533)]
    return [dry + amount * 0.45 * sum(wet) for dry, *wet in zip(samples, *walls)]


def trimmed(samples):
    """Without the inaudible end, and faded so that the cut does not click."""
    floor, end = peak(samples) / 400, len(samples)
    while end > 1 and abs(samples[end - 1]) < floor:
        end -= 1
    fade = min(end // 4, RATE // 100)
    return samples[: end - fade] + [samples[end - fade + i] * (1 - i / fade) for i in range(fade)]


def loudness(samples):
    """The RMS level of the loudest tenth of a second, which is about how loud a short sound seems."""
    window = RATE // 10
    energy = [0, *itertools.accumulate(sample * sample for sample in samples + [0.0] * window)]
    return math.sqrt(max(energy[i + window] - energy[i] for i in range(0, len(samples), 64)) / window)


def levelled(samples, decibels):
    """At the wanted loudness, with any peak that this leaves too high rounded off."""
    gain = 10 ** (decibels / 20) / max(loudness(samples), 1e-9)
    return limited(samples, gain)


def limited(samples, gain):
    return [HIGHEST_PEAK * math.tanh(sample * gain / HIGHEST_PEAK) for sample in samples]
