#!/bin/sh
# Makes the photos and videos photo_dates_tests reads, with tools other than
# the reader under test: ImageMagick and libheif's heif-enc for the pictures,
# exiftool for their dates, ffmpeg for the movies, dd for the damage. Every
# file's date modified is then 2020-02-03 04:05:06 UTC. Made again only when
# this script changes.
set -eu

out=$1
stamp=$(sha256sum "$0" | cut -c1-16)
if [ -f "$out/.made" ] && [ "$(cat "$out/.made")" = "$stamp" ]; then exit 0; fi
rm -rf "$out"
mkdir -p "$out"
cd "$out"

dates() {
  file=$1
  shift
  exiftool -q -overwrite_original "$@" "$file"
}

# Pictures with the dates in each place a photo keeps them.
convert -size 32x24 xc:skyblue -strip base.jpg
cp base.jpg jpeg_taken.jpg
dates jpeg_taken.jpg -EXIF:DateTimeOriginal='2024:05:01 14:03:22' -EXIF:SubSecTimeOriginal=123 \
  -EXIF:CreateDate='2023:01:01 00:00:00' -XMP-xmp:CreateDate='2022:02:02 02:02:02'
cp base.jpg jpeg_intel.jpg
dates jpeg_intel.jpg -ExifByteOrder=Little-endian -EXIF:DateTimeOriginal='2013:04:05 06:07:08' \
  -EXIF:SubSecTimeOriginal=98765
cp base.jpg jpeg_digitized.jpg
dates jpeg_digitized.jpg -EXIF:CreateDate='2023:06:07 08:09:10' -EXIF:SubSecTimeDigitized=5 \
  -XMP-xmp:CreateDate='2022:02:02 02:02:02'
cp base.jpg jpeg_xmp_created.jpg
dates jpeg_xmp_created.jpg -XMP-xmp:CreateDate='2021:03:04 05:06:07+08:00'
cp base.jpg jpeg_xmp_taken.jpg
dates jpeg_xmp_taken.jpg -XMP-exif:DateTimeOriginal='2020:01:02 03:04:05.678' \
  -XMP-xmp:CreateDate='2019:01:01 00:00:00'
# A camera that never had its clock set writes zeros: no date at all.
cp base.jpg jpeg_zero_date.jpg
dates jpeg_zero_date.jpg -EXIF:DateTimeOriginal#='0000:00:00 00:00:00' \
  -EXIF:CreateDate='2018:11:12 13:14:15'
cp jpeg_taken.jpg "照片 2024.jpg"
# A burst: four shots of one second, told apart by their sub-seconds only.
for shot in 300 100 200 050; do
  cp base.jpg "burst_$shot.jpg"
  dates "burst_$shot.jpg" -EXIF:DateTimeOriginal='2022:08:09 10:11:12' -EXIF:SubSecTimeOriginal=$shot
done

convert -size 32x24 xc:khaki -strip base.png
cp base.png png_taken.png
dates png_taken.png -EXIF:DateTimeOriginal='2017:08:09 10:11:12'
cp base.png png_xmp.png
dates png_xmp.png -XMP-photoshop:DateCreated='2016:07:08 09:10:11'

convert -size 32x24 xc:salmon -strip tiff_taken.tif
dates tiff_taken.tif -EXIF:DateTimeOriginal='2015:06:07 08:09:10' -EXIF:SubSecTimeOriginal=45

# HEIF as phones write it: the Exif is an item in the media data. heif-enc
# takes it from the JPEG it encodes.
convert -size 64x64 xc:plum -strip heic_source.jpg
dates heic_source.jpg -EXIF:DateTimeOriginal='2014:05:06 07:08:09' -EXIF:SubSecTimeOriginal=9
heif-enc -q 50 heic_source.jpg -o heic_taken.heic >/dev/null
# exiftool adds an Exif item with base offsets in its location.
convert -size 64x64 xc:tan -strip heic_plain.jpg
heif-enc -q 50 heic_plain.jpg -o heic_edited.heic >/dev/null
dates heic_edited.heic -EXIF:DateTimeOriginal='2012:03:04 05:06:07' -EXIF:SubSecTimeOriginal=25
cp heic_edited.heic heic_edited_digitized.heic
dates heic_edited_digitized.heic -EXIF:DateTimeOriginal= -EXIF:CreateDate='2011:02:03 04:05:06'

# Damage: the Exif block's TIFF header overwritten, the XMP after it intact;
# and a photo cut off inside its Exif.
cp jpeg_taken.jpg damaged_exif.jpg
exif_at=$(grep -abo 'Exif' damaged_exif.jpg | head -n 1 | cut -d: -f1)
printf 'XXXXXXXX' | dd of=damaged_exif.jpg bs=1 seek=$((exif_at + 6)) conv=notrunc status=none
head -c 120 jpeg_taken.jpg >cut_off.jpg

# Nothing that holds a date.
cp base.jpg no_date.jpg
printf 'not a picture\n' >notes.txt
: >empty.jpg

# Stills
# HEIF with its dates in XMP only, as a tag editor leaves it: the XMP item as
# libheif places it (taken from the JPEG it encodes) and as exiftool adds it.
convert -size 64x64 xc:plum -strip heic_xmp_source.jpg
dates heic_xmp_source.jpg -XMP-exif:DateTimeOriginal='2008:07:06 05:04:03.21'
heif-enc -q 50 heic_xmp_source.jpg -o heic_xmp.heic >/dev/null
heif-enc -A -q 50 heic_xmp_source.jpg -o avif_xmp.avif >/dev/null
convert -size 64x64 xc:tan -strip heic_xmp_plain.jpg
heif-enc -q 50 heic_xmp_plain.jpg -o heic_xmp_edited.heic >/dev/null
dates heic_xmp_edited.heic -XMP-xmp:CreateDate='2010:01:02 03:04:05+09:00'
# XMP's date of taking comes before Exif's date of digitizing.
cp heic_edited_digitized.heic heic_xmp_taken_exif_digitized.heic
dates heic_xmp_taken_exif_digitized.heic -XMP-exif:DateTimeOriginal='2010:11:12 13:14:15'

# A date alone against a date with a time of day.
cp base.jpg xmp_day_then_time.jpg
dates xmp_day_then_time.jpg -XMP-photoshop:DateCreated='2019-03-04' -XMP-xmp:CreateDate='2019:03:04 15:16:17'
cp base.jpg xmp_day_then_time_same_rank.jpg
dates xmp_day_then_time_same_rank.jpg -XMP-exif:DateTimeOriginal='2019-03-05' \
  -XMP-photoshop:DateCreated='2019:03:05 10:20:30'
cp base.jpg xmp_days.jpg
dates xmp_days.jpg -XMP-photoshop:DateCreated='2019-03-06' -XMP-xmp:CreateDate='2019-03-07'
cp base.jpg xmp_day.jpg
dates xmp_day.jpg -XMP-xmp:CreateDate='2019-03-08'

# DateTimeOriginal in the first directory, as some scanners and editors put
# it: with the Exif directory holding another date, alone, and below the
# Exif directory's own; and in a TIFF, which exiv2 reads.
cp base.jpg ifd0_taken.jpg
dates ifd0_taken.jpg -IFD0:DateTimeOriginal='2005:06:07 08:09:10' -IFD0:SubSecTimeOriginal=42 \
  -EXIF:CreateDate='2006:01:01 01:01:01'
cp base.jpg ifd0_taken_alone.jpg
dates ifd0_taken_alone.jpg -IFD0:DateTimeOriginal='2004:05:06 07:08:09'
cp base.jpg ifd0_and_exif_taken.jpg
dates ifd0_and_exif_taken.jpg -IFD0:DateTimeOriginal='2003:04:05 06:07:08' -EXIF:DateTimeOriginal='2002:03:04 05:06:07'
convert -size 32x24 xc:salmon -strip tiff_ifd0_taken.tif
dates tiff_ifd0_taken.tif -IFD0:DateTimeOriginal='2001:02:03 04:05:06' -EXIF:CreateDate='2000:01:02 03:04:05'

# A clock never set is no date; an old date is a real one.
placeholder() {
  name=$1
  shift
  cp base.jpg "$name"
  dates "$name" "$@" -XMP-xmp:CreateDate='2018:11:12 13:14:15'
}
placeholder placeholder_1970.jpg -EXIF:DateTimeOriginal='1970:01:01 00:00:00'
placeholder placeholder_1900.jpg -EXIF:DateTimeOriginal='1900:01:01 00:00:00'
placeholder placeholder_1904.jpg -EXIF:DateTimeOriginal='1904:01:01 00:00:00'
placeholder placeholder_xmp_1970.jpg -XMP-exif:DateTimeOriginal='1970-01-01T00:00:00Z'
placeholder placeholder_exif_ifd0.jpg -EXIF:DateTimeOriginal='1970:01:01 00:00:00' \
  -IFD0:DateTimeOriginal='1999:12:31 23:59:58'
placeholder real_1950.jpg -EXIF:DateTimeOriginal='1950:06:07 08:09:10'
placeholder real_1970.jpg -EXIF:DateTimeOriginal='1970:01:01 00:00:01'

# PNG's own text, after the photo's tags: exiftool writes it before the
# pixels, ImageMagick after them; the form PNG asks for, written as it is.
cp base.png png_creation_time.png
dates png_creation_time.png -PNG:CreationTime='2017:08:09 10:11:12'
cp base.png png_creation_time_mail.png
dates png_creation_time_mail.png -PNG:CreationTime#='Wed, 09 Aug 2017 10:11:12 +0200'
cp base.png png_creation_time_and_exif.png
dates png_creation_time_and_exif.png -PNG:CreationTime='2017:08:09 10:11:12' -EXIF:DateTimeOriginal='2016:01:02 03:04:05'
cp base.png png_creation_time_and_day.png
dates png_creation_time_and_day.png -PNG:CreationTime='2017:08:09 10:11:12' -XMP-photoshop:DateCreated='2016-01-02'
convert -size 32x24 xc:khaki -set 'Creation Time' '2015-04-05T06:07:08' png_creation_time_after_pixels.png
# Pixels larger than the head read anyway: the text after them is not read.
convert -size 300x300 xc: +noise Random -strip png_large.png
cp png_large.png png_large_creation_time.png
dates png_large_creation_time.png -PNG:CreationTime='2014:03:04 05:06:07'
convert png_large.png -set 'Creation Time' '2013-02-03T04:05:06' png_large_creation_time_after_pixels.png
rm png_large.png
rm heic_xmp_source.jpg heic_xmp_plain.jpg

# Movies: creation time 2024-05-01 06:03:22 UTC; its header at the end (as
# ffmpeg writes it), at the start, in a QuickTime file, and left unset.
movie() {
  ffmpeg -nostdin -hide_banner -loglevel error -f lavfi -i color=c=blue:s=32x32:d=0.2 -c:v mpeg4 "$@"
}
movie -metadata creation_time=2024-05-01T06:03:22Z movie.mp4
movie -metadata creation_time=2024-05-01T06:03:22Z -movflags +faststart movie_faststart.mp4
movie -metadata creation_time=2024-05-01T06:03:22Z -f mov movie.mov
movie movie_unset.mp4
# A camera whose clock was never set: its header says the start of 1970 in
# UTC. ffmpeg and exiftool both write that moment as unset (zero), so the
# header's creation time (after 'mvhd', its version and flags) is set by dd
# to 2,082,844,800 seconds after 1904.
movie -metadata creation_time=2024-05-01T06:03:22Z movie_1970.mp4
mvhd=$(grep -obUa mvhd movie_1970.mp4 | head -n 1 | cut -d: -f1)
printf '\174\045\260\200' | dd of=movie_1970.mp4 bs=1 seek=$((mvhd + 8)) conv=notrunc status=none

# Phones' videos: a phone's own clock beside the header's UTC time, the
# phone in Shanghai (eight hours ahead) at 14:03:22, the header at 06:03:22
# UTC; a MOV with the phone's clock alone (its header left unset); an MP4
# whose clock is in its user data's ©day as Android writes it, and one whose
# ©day is a year only. Matroska and WebM keep their date in UTC, the MKV's
# with a quarter of a second.
movie -metadata creation_time=2024-05-01T06:03:22Z -f mov phone.mov
dates phone.mov -Keys:CreationDate='2024:05:01 14:03:22+08:00'
movie -f mov phone_key_only.mov
dates phone_key_only.mov -Keys:CreationDate='2024:05:01 14:03:22+08:00'
movie -metadata creation_time=2024-05-01T06:03:22Z phone_android.mp4
dates phone_android.mp4 -UserData:ContentCreateDate='2024:05:01 14:03:22+08:00'
movie -metadata creation_time=2024-05-01T06:03:22Z phone_year_only.mp4
dates phone_year_only.mp4 -n -UserData:ContentCreateDate=2023
ffmpeg -nostdin -hide_banner -loglevel error -f lavfi -i color=c=blue:s=32x32:d=0.2 -c:v mpeg4 \
  -metadata creation_time=2024-05-01T06:03:22.250Z video.mkv
ffmpeg -nostdin -hide_banner -loglevel error -f lavfi -i color=c=blue:s=32x32:d=0.2 -c:v libvpx \
  -metadata creation_time=2024-05-01T06:03:22Z video.webm
ffmpeg -nostdin -hide_banner -loglevel error -f lavfi -i color=c=blue:s=32x32:d=0.2 -c:v mpeg4 video_unset.mkv

rm base.jpg base.png heic_source.jpg heic_plain.jpg
touch -d '2020-02-03 04:05:06 UTC' ./*
echo "$stamp" >.made
