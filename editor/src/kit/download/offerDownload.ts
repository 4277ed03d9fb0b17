// Offers bytes to the author as a download through a temporary object URL and a clicked link.

export function offerDownload(data: Blob | Uint8Array, fileName: string): void {
  const blob = data instanceof Blob ? data : new Blob([data.slice()])
  const url = URL.createObjectURL(blob)
  try {
    const link = document.createElement('a')
    link.href = url
    link.download = fileName
    link.style.display = 'none'
    document.body.appendChild(link)
    link.click()
    link.remove()
  } finally {
    // released on the next turn, after the browser has taken the click
    setTimeout(() => URL.revokeObjectURL(url), 0)
  }
}
