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

# Movies: creation time 2024-05-01 06:03:22 UTC; its header at the end (as
# ffmpeg writes it), at the start, in a QuickTime file, and left unset.
movie() {
  ffmpeg -nostdin -hide_banner -loglevel error -f lavfi -i color=c=blue:s=32x32:d=0.2 -c:v mpeg4 "$@"
}
movie -metadata creation_time=2024-05-01T06:03:22Z movie.mp4
movie -metadata creation_time=2024-05-01T06:03:22Z -movflags +faststart movie_faststart.mp4
movie -metadata creation_time=2024-05-01T06:03:22Z -f mov movie.mov
movie movie_unset.mp4

rm base.jpg base.png heic_source.jpg heic_plain.jpg
touch -d '2020-02-03 04:05:06 UTC' ./*
echo "$stamp" >.made
