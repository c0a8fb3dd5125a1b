"""The sound step: the effects of content/sound/*.sound and the music of *.tune, synthesised and encoded as MP3."""

import array
import dataclasses
import functools
import math
import tempfile
from concurrent.futures import ProcessPoolExecutor
from pathlib import Path

import synth
from project import CONTENT, TOOLS, WORKERS, ContentError, digest, entries, files_under, number, run, split_words, words

EFFECT_LEVEL = -16
# The game plays its music at an eighth of full gain, so tunes are mastered loud.
MUSIC_LEVEL = -10.5
MUSIC_ROOM = 0.22
MIXER_RATE = 44100


def _sort_words(items, allowed):
    options = dict(word.split("=", 1) for word in items if "=" in word)
    for name in options.keys() - allowed:
        raise ContentError(f"'{name}' is not an option here ({', '.join(sorted(allowed))})")
    return [word for word in items if "=" not in word], options


def _voice(items, instruments):
    """(wave, arguments, options) of a voice, with its instrument's settings filled in."""
    items = [*instruments.get(items[0], items[:1]), *items[1:]] if items else [""]
    if items[0] not in synth.HARMONICS and items[0] not in synth.NOISES:
        known = ", ".join([*synth.HARMONICS, *synth.NOISES, *instruments])
        raise ContentError(f"'{items[0]}' is neither a wave nor an instrument ({known})")
    return (items[0], *_sort_words(items[1:], synth.VOICE_OPTIONS))


@dataclasses.dataclass
class Effect:
    options: dict
    voices: list

    def render(self):
        mix = []
        for wave, arguments, options in self.voices:
            if len(arguments) != 2:
                raise ContentError("a voice is 'WAVE PITCHES SECONDS [OPTIONS]'")
            pitches = arguments[0].split(",") * int(number(options.get("repeat", 1)))
            for index, pitch in enumerate(pitches):
                start = number(options.get("at", 0)) + index * number(options.get("step", 0))
                synth.mix_into(mix, synth.note(wave, pitch, number(arguments[1]), options), start)
        if "echo" in self.options:
            mix = synth.with_echo(mix, *synth.numbers(self.options["echo"], 2))
        if "room" in self.options:
            mix = synth.with_room(mix, number(self.options["room"]))
        return [synth.levelled(synth.trimmed(mix), number(self.options.get("level", EFFECT_LEVEL)))]


@dataclasses.dataclass
class Part:
    """One player of a tune: a voice and its steps, repeated for as long as the longest part lasts."""

    options: dict
    voice: tuple
    steps: list

    @property
    def beats(self):
        return len(self.steps) * number(self.options.get("beat", 0.5))

    def render(self, seconds_per_beat, beats):
        wave, arguments, options = self.voice
        seconds_per_step = seconds_per_beat * self.beats / len(self.steps)
        steps = self.steps * round(beats / self.beats)
        play = functools.cache(lambda pitch, seconds: synth.note(wave, pitch, seconds, options))
        track = []
        for index, step in enumerate(steps):
            if step in ".-":
                continue
            held = next((n for n, later in enumerate(steps[index + 1 :], 1) if later != "-"), len(steps) - index)
            seconds = held * seconds_per_step + number(self.options.get("ring", 0.05))
            for pitch in [arguments[0]] if step == "x" else step.split(","):
                sound = play(pitch, number(arguments[1]) if step == "x" else seconds)
                synth.mix_into(track, sound, index * seconds_per_step)
        return track


@dataclasses.dataclass
class Tune:
    tempo: float = 120
    parts: list = dataclasses.field(default_factory=list)

    def render(self):
        beats = max((part.beats for part in self.parts), default=0)
        if not beats or any(beats % part.beats for part in self.parts):
            raise ContentError(f"the parts' beats must divide the longest's: {[part.beats for part in self.parts]}")
        left, right = [], []
        for part in self.parts:
            track, pan = part.render(60 / self.tempo, beats), number(part.options.get("pan", 0))
            synth.mix_into(left, synth.scaled(track, 1 - pan), 0)
            synth.mix_into(right, synth.scaled(track, 1 + pan), 0)
        length = round(beats * 60 / self.tempo * synth.RATE)
        channels = [self._looped(synth.with_room(left, MUSIC_ROOM, 1.3), length)]
        channels.append(self._looped(synth.with_room(right, MUSIC_ROOM, 1.45), length))
        level = math.sqrt(sum(sample * sample for channel in channels for sample in channel) / (2 * length))
        return [synth.limited(channel, 10 ** (MUSIC_LEVEL / 20) / level) for channel in channels]

    @staticmethod
    def _looped(samples, length):
        """What rings on past the end sounds at the start, so the seam cannot be heard."""
        loop = (samples + [0.0] * length)[:length]
        synth.mix_into(loop, samples[length : 2 * length], 0)
        return loop


def _head_and_body(line):
    head, *body = split_words(words(line), "=")
    if not head or len(body) != 1 or not body[0]:
        raise ContentError("expected 'NAME [OPTIONS] = VOICE + VOICE'")
    return head, body[0]


def read_sounds(files, problems):
    """{resource path: (place, Effect or Tune)}. Instruments are shared between files."""
    sources = [(Path(file), place, lines) for file in files for place, lines in entries(file)]
    instruments, sounds = {}, {}
    for file, place, lines in sorted(sources, key=lambda source: not source[2][0].startswith("instrument ")):
        with problems.at(place):
            if lines[0].startswith("instrument "):
                head, body = _head_and_body(" ".join(lines))
                instruments[head[-1]] = body
            elif file.suffix == ".tune":
                _, tune = sounds.setdefault(f"sound/bgm/{file.stem}.mp3", (place, Tune()))
                _read_tune_entry(tune, lines, instruments)
            else:
                head, body = _head_and_body(" ".join(lines))
                voices = [_voice(items, instruments) for items in split_words(body, "+")]
                effect = Effect(_sort_words(head[1:], {"level", "echo", "room"})[1], voices)
                first, _ = sounds.setdefault(f"sound/fx/{head[0]}.mp3", (place, effect))
                if first != place:
                    raise ContentError(f"'{head[0]}' is already defined at {first}")
    return sounds


def _read_tune_entry(tune, lines, instruments):
    if lines[0].startswith("tempo "):
        tune.tempo = number(lines[0].removeprefix("tempo "))
        return
    head, body = _head_and_body(lines[0])
    steps = " ".join(lines[1:]).replace("|", " ").split()
    voice = _voice(body, instruments)
    if not steps or ("x" in steps and len(voice[1]) != 2):
        raise ContentError("a part needs steps below it, and a pitch and a length if any of them is 'x'")
    tune.parts.append(Part(_sort_words(head[1:], {"beat", "pan", "ring"})[1], voice, steps))


def encode(channels, rate=None):
    """MP3 of the samples, at the given rate if it is not the synthesiser's."""
    pcm = array.array("h", (int(sample * 32767) for frame in zip(*channels) for sample in frame))
    mode = "m" if len(channels) == 1 else "j"
    resample = ["--resample", f"{rate / 1000:g}"] if rate and rate != synth.RATE else []
    # Only a file gets the header that lets a player loop without a gap.
    with tempfile.NamedTemporaryFile(suffix=".mp3") as file:
        raw_input = ["-r", "-s", f"{synth.RATE / 1000:g}", "-m", mode]
        run(["lame", "--quiet", *raw_input, *resample, "-V", "3", "-", file.name], bytes(pcm))
        return Path(file.name).read_bytes()


def _synthesise(cache, key, sound):
    # The game's mixer runs at 44.1 kHz, and its own conversion drops the last few milliseconds of a sound, which a loop
    # would hear at every turn: so the music comes at that rate already.
    rate = MIXER_RATE if isinstance(sound, Tune) else None
    return cache.get("sounds", key, lambda: encode(sound.render(), rate))


def build(cache, problems):
    sounds = read_sounds(files_under(CONTENT / "sound", ".sound", ".tune"), problems)
    code = digest((TOOLS / "synth.py").read_bytes(), (TOOLS / "sounds.py").read_bytes())
    keys = {path: digest(code, sound) for path, (_, sound) in sounds.items()}
    outputs = {path: cache.path("sounds", key) for path, key in keys.items() if cache.path("sounds", key).exists()}
    with ProcessPoolExecutor(WORKERS) as pool:
        missing = sorted(sounds.keys() - outputs.keys())
        for path, job in [(path, pool.submit(_synthesise, cache, keys[path], sounds[path][1])) for path in missing]:
            with problems.at(sounds[path][0]):
                outputs[path] = job.result()
    return outputs
